# Runs semhost with accented texts as a user types them in a UTF-8 terminal and compares what it
# printed after the modules' own pin tables with the committed transcript, which holds for the
# Linux and the Windows semhost alike. Also checks that a letter the host's code page lacks stops
# semhost with a message naming it.
# -DSEMHOST=<program> -DEMULATOR=<runner or empty> -DDIRECTORY=<folder of the modules>
# -DEXPECTED=<transcript file> -DACTUAL=<where to leave this run's transcript>

# A list longer than the host's 999-character list buffer: "Œuf", then "Café 1" to "Café 130". With
# one byte per letter in the host's code page the buffer ends inside "Café 123", as on Windows; read
# as UTF-8 bytes it would end more than a hundred characters earlier.
set(long_list "Œuf")
foreach(number RANGE 1 130)
  string(APPEND long_list ",Café ${number}")
endforeach()

execute_process(
  COMMAND ${EMULATOR} ${SEMHOST} zol_gl2gt.sem zol_gt2gl.sem
          set "1:List Choices" "Café=1,Crème brûlée=2,Œuf à 2 €=3"
          wire 1:List 2:List
          set "2:Interpret Text" true
          set 2:Text "Crème brûlée"
          show
          set "1:List Choices" "${long_list}"
          set 2:Update true
          set 2:Text "Café 122"
          set 2:Text "Café 123"
  WORKING_DIRECTORY ${DIRECTORY}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "semhost failed (${result}):\n${errors}")
endif()
# The about texts name the build's author; the transcript starts with the first action.
string(REPLACE "\r\n" "\n" output "${output}")
string(FIND "${output}" "\n> " first_action)
if(first_action LESS 0)
  message(FATAL_ERROR "semhost performed no action:\n${output}")
endif()
string(SUBSTRING "${output}" ${first_action} -1 transcript)
file(WRITE ${ACTUAL} "${transcript}")
file(READ ${EXPECTED} expected)
if(NOT transcript STREQUAL expected)
  message(FATAL_ERROR "semhost's transcript (${ACTUAL}) differs from ${EXPECTED}:\n${transcript}")
endif()

execute_process(
  COMMAND ${EMULATOR} ${SEMHOST} zol_gl2gt.sem set "List Choices" "Left,a→b,Right"
  WORKING_DIRECTORY ${DIRECTORY}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(FIND "${errors}" "\"→\" (U+2192) in \"Left,a→b,Right\" is not in the host's code page 1252" named)
string(FIND "${output}" "> set" acted)
if(NOT result EQUAL 2 OR named LESS 0 OR acted GREATER_EQUAL 0)
  message(FATAL_ERROR "A letter outside the code page should stop semhost before any action and be named "
                      "(exit ${result}):\n${errors}\n${output}")
endif()
