# Installs the package into a scratch folder and checks its contents: exactly the deliverables at the
# top (no test-only module, no import library) and the four documents in their folder.
# -DBUILD_DIRECTORY=<build folder> -DSCRATCH=<scratch folder> -DDELIVERABLE_FILES=<comma-separated file names>
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIRECTORY} --prefix ${SCRATCH}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}${errors}")
endif()

string(REPLACE "," ";" expected "${DELIVERABLE_FILES}")
list(APPEND expected zol-converters-docs/patch-authors.md zol-converters-docs/modules.md
     zol-converters-docs/CHANGELOG.md zol-converters-docs/LICENSE)
list(LENGTH expected expected_count)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${SCRATCH} ${SCRATCH}/*)

set(missing ${expected})
list(REMOVE_ITEM missing ${installed})
set(extra ${installed})
list(REMOVE_ITEM extra ${expected})
if(missing OR extra)
  message(FATAL_ERROR "The package is not what patch authors should get.\nMissing: ${missing}\nNot to be shipped: ${extra}")
endif()
# The deliverables proper: two type codes each, and all 23 of them.
foreach(file IN LISTS expected)
  if(NOT file MATCHES "^zol_(gl|gt|gb|gi|gf)2(gl|gt|gb|gi|gf)\\.sem$" AND NOT file MATCHES "^zol-converters-docs/")
    message(FATAL_ERROR "${file} is registered as a deliverable but is no converter module")
  endif()
endforeach()
if(NOT expected_count EQUAL 27)
  message(FATAL_ERROR "Expected the 23 deliverables and four documents, found ${expected_count} files to ship: ${expected}")
endif()
message(STATUS "The package holds the 23 deliverables and the four documents")
