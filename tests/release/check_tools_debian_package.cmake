# Builds the Debian package of the Linux tools as the release does (CPack, DEB), and checks it as a
# module developer's machine would take it: its name, its control fields (Depends naming Debian's
# Unicorn library and the runtimes), exactly the files it installs, and that the unpacked semval
# validates a shipped 32-bit Windows module under emulation and the unpacked semhost runs one.
# -DCPACK=<cpack> -DBUILD_DIRECTORY=<build folder> -DSOURCE_DIRECTORY=<project folder>
# -DVERSION=<project version> -DMODULE=<a shipped i686 module> -DSCRATCH=<scratch folder>

cmake_policy(VERSION 3.25)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${result}):\n${output}${errors}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

foreach(program IN ITEMS dpkg dpkg-deb dpkg-shlibdeps gzip)
  find_program(found_${program} ${program})
  if(NOT found_${program})
    message(FATAL_ERROR "${program} is missing (Debian packages dpkg, dpkg-dev, gzip; scripts/setup.sh installs them)")
  endif()
endforeach()

file(REMOVE_RECURSE ${SCRATCH})
run(${CPACK} --config ${BUILD_DIRECTORY}/CPackConfig.cmake -G DEB -B ${SCRATCH})
run(dpkg --print-architecture)
string(STRIP "${output}" architecture)
set(package ${SCRATCH}/zol-tools_${VERSION}_${architecture}.deb)
file(GLOB made ${SCRATCH}/*.deb)
if(NOT made STREQUAL package)
  message(FATAL_ERROR "Expected the one package ${package}, found: ${made}")
endif()

# ---- Control fields ----------------------------------------------------------------------------
foreach(field_value IN ITEMS "Package=zol-tools" "Version=${VERSION}" "Architecture=${architecture}")
  string(REPLACE "=" ";" field_value "${field_value}")
  list(GET field_value 0 field)
  list(GET field_value 1 expected)
  run(dpkg-deb -f ${package} ${field})
  string(STRIP "${output}" value)
  if(NOT value STREQUAL expected)
    message(FATAL_ERROR "The package's ${field} is \"${value}\", not \"${expected}\"")
  endif()
endforeach()
run(dpkg-deb -f ${package} Depends)
string(STRIP "${output}" depends)
# Each dependency by its package name, whatever version it asks for.
string(REGEX REPLACE " *\\([^)]*\\)" "" names "${depends}")
string(REPLACE ", " ";" names "${names}")
foreach(needed IN ITEMS libunicorn2 libc6 libstdc++6)
  if(NOT needed IN_LIST names)
    message(FATAL_ERROR "The package's Depends (${depends}) does not name ${needed}")
  endif()
endforeach()

# ---- Files -------------------------------------------------------------------------------------
set(root ${SCRATCH}/root)
run(dpkg-deb -x ${package} ${root})
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
list(SORT installed)
set(expected usr/bin/semhost usr/bin/semval usr/share/doc/zol-tools/changelog.gz
    usr/share/doc/zol-tools/copyright usr/share/doc/zol-tools/module-developers.md
    usr/share/man/man1/semhost.1.gz usr/share/man/man1/semval.1.gz)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "The package installs:\n${installed}\ninstead of:\n${expected}")
endif()
function(expect_same installed_file source_file)
  file(READ ${installed_file} installed_text)
  file(READ ${source_file} source_text)
  if(NOT installed_text STREQUAL source_text)
    message(FATAL_ERROR "${installed_file} is not ${source_file}")
  endif()
endfunction()
expect_same(${root}/usr/share/doc/zol-tools/module-developers.md ${SOURCE_DIRECTORY}/docs/module-developers.md)
expect_same(${root}/usr/share/doc/zol-tools/copyright ${SOURCE_DIRECTORY}/LICENSE)
foreach(page IN ITEMS semhost semval)
  run(gzip -dc ${root}/usr/share/man/man1/${page}.1.gz)
  file(WRITE ${SCRATCH}/${page}.1 "${output}")
  expect_same(${SCRATCH}/${page}.1 ${SOURCE_DIRECTORY}/docs/man/${page}.1)
endforeach()

# ---- The unpacked programs at work ---------------------------------------------------------------
# A module developer's first run: every check, at the default strictness, on a shipped module,
# here the 32-bit Windows one.
execute_process(COMMAND ${root}/usr/bin/semval ${MODULE} --seed 1 --junit ${SCRATCH}/validated.xml
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT output MATCHES "1 of 1 module\\(s\\) passed every check")
  message(FATAL_ERROR "The unpacked semval did not pass ${MODULE} (exit ${result}):\n${output}${errors}")
endif()
get_filename_component(module_folder ${MODULE} DIRECTORY)
execute_process(COMMAND ${root}/usr/bin/semhost zol_gf2gi.sem set "Rounding Mode" "Round Up" set Float 2.1
                WORKING_DIRECTORY ${module_folder}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT output MATCHES "pin 2 \"Int\" = 3")
  message(FATAL_ERROR "The unpacked semhost did not run zol_gf2gi.sem (exit ${result}):\n${output}${errors}")
endif()
message(STATUS "${package}: Depends ${depends}; its semval passed ${MODULE}")
