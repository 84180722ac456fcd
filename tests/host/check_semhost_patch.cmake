# semhost's patches from the command line, as a user saves and opens them:
# 1. a session of three modules, two of them wired, with accented texts and a float, saved: the
#    patch is the committed one byte for byte (so every build writes the same);
# 2. that patch opened again: the transcript is the committed one, the pins are what the session
#    showed before it saved, the wire still carries a choice, and saving again gives the same file;
# 3. a patch of an older version of a module (fewer pins) opens as the host opens it (committed
#    transcript);
# 4. hand-damaged patches are refused with the file and the line, and nothing is opened.
# -DSEMHOST=<program> -DEMULATOR=<runner or empty> -DDIRECTORY=<folder of the modules>
# -DSOURCE=<folder of the committed files> -DSCRATCH=<folder for this run's files>

cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

function(run_semhost working_directory)
  execute_process(COMMAND ${EMULATOR} ${SEMHOST} ${ARGN}
                  WORKING_DIRECTORY ${working_directory}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  string(REPLACE "\r\n" "\n" output "${output}")
  set(result "${result}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

function(expect_same_file actual expected what)
  file(READ ${actual} actual_text)
  file(READ ${expected} expected_text)
  if(NOT actual_text STREQUAL expected_text)
    message(FATAL_ERROR "${what}: ${actual} differs from ${expected}:\n${actual_text}")
  endif()
endfunction()

# ---- 1. A session saved ----------------------------------------------------------------------------
run_semhost(${DIRECTORY} zol_gl2gt.sem zol_gt2gl.sem zol_gf2gi.sem
            set "1:List Choices" "Café=1,Crème brûlée=2,Œuf à 2 €=3"
            wire 1:List 2:List
            set "2:Interpret Text" true
            set 2:Text "Crème brûlée"
            set "3:Rounding Mode" "Round Up"
            set 3:Float 2.1
            save ${SCRATCH}/saved.patch
            show)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "semhost could not save the session (${result}):\n${errors}")
endif()
# The pins as the session left them: the tables of the last action.
string(FIND "${output}" "\nZOL GuiList2GuiText  (zol_gl2gt.sem)\n" tables REVERSE)
string(SUBSTRING "${output}" ${tables} -1 session_tables)
expect_same_file(${SCRATCH}/saved.patch ${SOURCE}/semhost_saved.patch "The saved patch")

# ---- 2. Opened again -------------------------------------------------------------------------------
run_semhost(${SCRATCH} --modules ${DIRECTORY} --patch saved.patch
            save again.patch
            set 2:Text "Œuf à 2 €")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "semhost could not open the saved patch (${result}):\n${errors}")
endif()
file(WRITE ${SCRATCH}/transcript.txt "${output}")
expect_same_file(${SCRATCH}/transcript.txt ${SOURCE}/semhost_patch_transcript.txt "Opening the saved patch")
string(FIND "${output}" "\nZOL GuiList2GuiText  (zol_gl2gt.sem)\n" tables)
string(FIND "${output}" "\n> save again.patch" saved)
math(EXPR length "${saved} - ${tables}")
string(SUBSTRING "${output}" ${tables} ${length} opened_tables)
if(NOT opened_tables STREQUAL session_tables)
  message(FATAL_ERROR "The pins after opening the patch:\n${opened_tables}\ndiffer from the session's:\n${session_tables}")
endif()
expect_same_file(${SCRATCH}/again.patch ${SCRATCH}/saved.patch "Saving the opened patch again")

# ---- 3. A patch of an older version of a module ---------------------------------------------------
file(COPY ${SOURCE}/semhost_older.patch DESTINATION ${SCRATCH})
run_semhost(${SCRATCH} --modules ${DIRECTORY} --patch semhost_older.patch set 2:Text "Crème brûlée")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "semhost could not open the older patch (${result}):\n${errors}")
endif()
file(WRITE ${SCRATCH}/older_transcript.txt "${output}")
expect_same_file(${SCRATCH}/older_transcript.txt ${SOURCE}/semhost_older_patch_transcript.txt
                 "Opening a patch of an older module")

# ---- 4. Damaged patches ----------------------------------------------------------------------------
file(READ ${SOURCE}/semhost_saved.patch saved_text)
get_filename_component(module_folder_name ${DIRECTORY} NAME)
# damaged(LINE TOLD CONTENT): semhost refuses CONTENT at LINE, saying TOLD, and opens nothing.
function(damaged line told content)
  file(WRITE ${SCRATCH}/damaged.patch "${content}")
  run_semhost(${SCRATCH} --modules ${DIRECTORY} --patch damaged.patch show)
  string(FIND "${errors}" "damaged.patch:${line}: ${told}" found)
  if(NOT result EQUAL 1 OR found LESS 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "Expected the damaged patch to be refused at line ${line} with \"${told}\" and nothing "
                        "opened (exit ${result}):\n${errors}\n${output}\nThe patch:\n${content}")
  endif()
  # Opened in a session of its own, it leaves that session's module as it was and acts no further.
  run_semhost(${SCRATCH} ${DIRECTORY}/zol_gf2gi.sem open damaged.patch set Float 1)
  string(FIND "${output}" "\n> " acted)
  if(NOT result EQUAL 1 OR acted GREATER_EQUAL 0)
    message(FATAL_ERROR "open of a damaged patch acted (exit ${result}):\n${errors}\n${output}")
  endif()
endfunction()

string(REPLACE "semhost-patch 1" "semhost-patch 2" content "${saved_text}")
damaged(1 "a patch of format version 2" "${content}")
# The last pin of module 2 given a value that no bool has: every module before it was fine.
string(REPLACE "\"Update\" bool input value false" "\"Update\" bool input value maybe" content "${saved_text}")
damaged(22 "\"maybe\" is no bool value" "${content}")
string(REPLACE "wire 1:1 2:2" "wire 1:1 2:20" content "${saved_text}")
damaged(28 "a wire to pin 20 of module 2" "${content}")
# Cut off inside a text.
string(FIND "${saved_text}" "Cr\\u00E8me br\\u00FBl\\u00E9e\"\n" cut)
string(SUBSTRING "${saved_text}" 0 ${cut} content)
damaged(15 "a text without its closing quote" "${content}Cr")
# A module file that exists, but named by a path: a patch names files alone.
string(REPLACE "module 2 \"zol_gt2gl.sem\"" "module 2 \"../${module_folder_name}/zol_gt2gl.sem\"" content
       "${saved_text}")
damaged(13 "the module file \"../${module_folder_name}/zol_gt2gl.sem\" names a folder" "${content}")
string(REPLACE "module 3 \"zol_gf2gi.sem\"" "module 3 \"zol_gone.sem\"" content "${saved_text}")
damaged(23 "cannot load" "${content}")
# Far larger than any patch: refused by its size before it is read further.
string(REPEAT "#" 1048576 mebibyte)
string(REPEAT "${mebibyte}" 17 content)
file(WRITE ${SCRATCH}/damaged.patch "semhost-patch 1\n${content}")
run_semhost(${SCRATCH} --modules ${DIRECTORY} --patch damaged.patch show)
string(FIND "${errors}" "damaged.patch: larger than 16 MiB" found)
if(NOT result EQUAL 1 OR found LESS 0 OR NOT output STREQUAL "")
  message(FATAL_ERROR "A patch of 17 MiB should be refused by its size (exit ${result}):\n${errors}\n${output}")
endif()
