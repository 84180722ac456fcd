# Writes the module reference from the built modules and compares it with the committed one.
# -DGENERATOR=<module_reference> -DMODULE_DIRECTORY=<folder of the .sem files> -DCOMMITTED=<docs/modules.md>
# -DGENERATED=<scratch file> -DDELIVERABLES=<comma-separated target names> -DBUILD_DIRECTORY=<build folder>
cmake_policy(VERSION 3.25)
set(regenerate "cmake --build ${BUILD_DIRECTORY} --target update-reference")

string(REPLACE "," ";" deliverables "${DELIVERABLES}")
execute_process(COMMAND ${GENERATOR} --output ${GENERATED} ${MODULE_DIRECTORY} ${deliverables}
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "module_reference failed (${result}):\n${errors}")
endif()
file(READ ${GENERATED} generated)

# Every deliverable of the build is documented, and nothing else.
string(REGEX MATCHALL "\nModule file: `zol_[a-z0-9]+\\.sem`" documented "${generated}")
string(REGEX REPLACE "\nModule file: `(zol_[a-z0-9]+)\\.sem`" "\\1" documented "${documented}")
set(undocumented ${deliverables})
list(REMOVE_ITEM undocumented ${documented})
set(unknown ${documented})
list(REMOVE_ITEM unknown ${deliverables})
if(undocumented OR unknown)
  message(FATAL_ERROR "The module reference does not match the deliverables of the build.\n"
                      "Deliverables without an entry (add examples to tools/module_reference/module_reference.cpp): "
                      "${undocumented}\nEntries that are no deliverable: ${unknown}")
endif()

if(NOT EXISTS ${COMMITTED})
  message(FATAL_ERROR "${COMMITTED} is missing. Write it with:\n  ${regenerate}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${COMMITTED} ${GENERATED} RESULT_VARIABLE differs)
if(differs)
  # Show the start of the difference, where a diff program is at hand.
  set(difference "")
  find_program(DIFF_PROGRAM diff)
  if(DIFF_PROGRAM)
    execute_process(COMMAND ${DIFF_PROGRAM} -u ${COMMITTED} ${GENERATED} OUTPUT_VARIABLE difference)
    string(LENGTH "${difference}" length)
    if(length GREATER 3000)
      string(SUBSTRING "${difference}" 0 3000 difference)
      string(APPEND difference "\n...")
    endif()
  endif()
  message(NOTICE
          "docs/modules.md differs from what the built modules say about themselves (${GENERATED}):\n"
          "${difference}\n"
          "The modules' pins, about texts or behaviour changed, or the examples did. Regenerate the\n"
          "reference, check the difference and commit it:\n"
          "  ${regenerate}\n"
          "  git diff docs/modules.md\n")
  message(FATAL_ERROR "docs/modules.md is out of date; regenerate it with: ${regenerate}")
endif()
message(STATUS "docs/modules.md matches the built modules")
