# Makes the Windows zips as the release does (`cpack -G ZIP` of the 32-bit Windows build) and checks
# both: the patch authors' zip still holds exactly the deliverables and their four documents at its
# top, and the tools' zip exactly the two 32-bit programs and their three documents in its folder,
# the programs 32-bit Windows executables that import system DLLs only.
# -DCPACK=<cpack> -DOBJDUMP=<objdump for PE files> -DBUILD_DIRECTORY=<build folder>
# -DSOURCE_DIRECTORY=<project folder> -DVERSION=<project version>
# -DDELIVERABLE_FILES=<comma-separated file names> -DSCRATCH=<scratch folder>

cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CPACK} --config ${BUILD_DIRECTORY}/CPackConfig.cmake -G ZIP -B ${SCRATCH}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack -G ZIP failed (${result}):\n${output}${errors}")
endif()
set(modules_zip ${SCRATCH}/zol-converters-${VERSION}-win32.zip)
set(tools_zip ${SCRATCH}/zol-tools-${VERSION}-win32.zip)
file(GLOB made ${SCRATCH}/*.zip)
list(SORT made)
if(NOT made STREQUAL "${modules_zip};${tools_zip}")
  message(FATAL_ERROR "Expected ${modules_zip} and ${tools_zip}, found: ${made}")
endif()

# unzipped(ZIP FOLDER VARIABLE): the zip's files, relative to its top.
function(unzipped zip folder variable)
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${folder} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot unzip ${zip}")
  endif()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${folder} ${folder}/*)
  list(SORT files)
  set(${variable} ${files} PARENT_SCOPE)
endfunction()

string(REPLACE "," ";" expected "${DELIVERABLE_FILES}")
list(APPEND expected zol-converters-docs/CHANGELOG.md zol-converters-docs/LICENSE zol-converters-docs/modules.md
     zol-converters-docs/patch-authors.md)
list(SORT expected)
unzipped(${modules_zip} ${SCRATCH}/modules modules)
if(NOT modules STREQUAL expected)
  message(FATAL_ERROR "The patch authors' zip holds:\n${modules}\ninstead of:\n${expected}")
endif()

unzipped(${tools_zip} ${SCRATCH}/tools tools)
set(expected zol-tools/CHANGELOG.md zol-tools/LICENSE zol-tools/module-developers.md zol-tools/semhost.exe
    zol-tools/semval.exe)
if(NOT tools STREQUAL expected)
  message(FATAL_ERROR "The tools' zip holds:\n${tools}\ninstead of:\n${expected}")
endif()
file(READ ${SCRATCH}/tools/zol-tools/module-developers.md shipped)
file(READ ${SOURCE_DIRECTORY}/docs/module-developers.md source)
if(NOT shipped STREQUAL source)
  message(FATAL_ERROR "The tools' zip holds another module-developers.md than docs/")
endif()

# What Windows itself provides, and nothing else: the C++ runtime is linked in.
set(system_dlls kernel32.dll msvcrt.dll shell32.dll user32.dll advapi32.dll)
foreach(program IN ITEMS semhost.exe semval.exe)
  execute_process(COMMAND ${OBJDUMP} -p ${SCRATCH}/tools/zol-tools/${program}
                  RESULT_VARIABLE result OUTPUT_VARIABLE dump ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR NOT dump MATCHES "file format pei-i386")
    message(FATAL_ERROR "${program} is no 32-bit Windows program (${result}):\n${errors}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
  foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll IN_LIST system_dlls)
      message(FATAL_ERROR "${program} imports ${dll}, which Windows does not provide")
    endif()
  endforeach()
endforeach()
message(STATUS "Both zips hold what they should; the tools import system DLLs only")
