# zol_add_module(<code> SOURCES <files...> [LIBRARIES <targets...>] [DEFINITIONS <names...>] [TEST_ONLY]
#                [WITHOUT_FRAMEWORK])
# Builds the deliverable zol_<code>.sem: a shared library without "lib" prefix, exporting only
# getModuleProperties and makeModule. TEST_ONLY modules are built the same way but never shipped.
# WITHOUT_FRAMEWORK modules are built from their own sources and the boundary's words (protocol/)
# alone, as a module of another maker is, in C or C++.
# A module starts no threads, so on Windows it links the C++ runtime of the toolchain's win32 thread
# model where there is one: that runtime needs no winpthread, about 30 KiB of every .sem. The test
# programs keep the posix model that their std::mutex needs. The modules' own code calls no thread
# function of either model, so the two runtimes serve it alike.
if(WIN32 AND NOT DEFINED ZOL_MODULE_RUNTIME_DIRECTORY)
  set(runtime_directory "")
  string(REPLACE "-posix" "-win32" single_thread_compiler "${CMAKE_CXX_COMPILER}")
  if(NOT single_thread_compiler STREQUAL CMAKE_CXX_COMPILER AND EXISTS "${single_thread_compiler}")
    execute_process(COMMAND ${single_thread_compiler} -print-file-name=libstdc++.a
                    OUTPUT_VARIABLE runtime_library OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${runtime_library}" AND EXISTS "${runtime_library}")
      get_filename_component(runtime_directory "${runtime_library}" DIRECTORY)
    endif()
  endif()
  set(ZOL_MODULE_RUNTIME_DIRECTORY "${runtime_directory}" CACHE PATH
      "C++ runtime folder that Windows modules link first (empty: the toolchain's own)")
endif()

# zol_add_converter(<code> SOURCES <files...> [LIBRARIES <targets...>])
# The converter class of one deliverable as the library zol_<code>_converter, so that its tests can
# reach the rules directly; zol_add_module(<code> ... LIBRARIES zol_<code>_converter) builds the module.
function(zol_add_converter code)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  set(target zol_${code}_converter)
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LIBRARIES} PRIVATE zol_warnings)
endfunction()

function(zol_add_module code)
  cmake_parse_arguments(ARG "TEST_ONLY;WITHOUT_FRAMEWORK" "" "SOURCES;LIBRARIES;DEFINITIONS" ${ARGN})
  set(target zol_${code})
  if(ARG_WITHOUT_FRAMEWORK)
    # A module as another maker builds one: its own sources against the boundary's words alone,
    # exports included.
    add_library(${target} SHARED ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE zol_protocol ${ARG_LIBRARIES} zol_warnings zol_static_runtime)
  else()
    add_library(${target} SHARED ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/framework/exports.cpp)
    target_link_libraries(${target} PRIVATE zol_framework zol_toolkit ${ARG_LIBRARIES} zol_warnings zol_static_runtime)
  endif()
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".sem" OUTPUT_NAME ${target})
  target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
  if(WIN32)
    # The parts of the static C++ runtime that a module needs, in place of much larger ones.
    if(NOT ARG_WITHOUT_FRAMEWORK)
      target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/framework/windows_runtime.cpp)
    endif()
    # No import library or version suffix: the host only ever loads the .sem itself.
    set_target_properties(${target} PROPERTIES IMPORT_PREFIX "" IMPORT_SUFFIX ".sem.a")
    target_link_options(${target} PRIVATE -Wl,--kill-at -s)
    if(ZOL_MODULE_RUNTIME_DIRECTORY)
      target_link_options(${target} PRIVATE -L${ZOL_MODULE_RUNTIME_DIRECTORY})
    endif()
  elseif(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize="))
    # clang links no sanitizer runtime into shared libraries: under its sanitizers a module finds the
    # runtime in the program that loads it, so only there may its symbols stay undefined.
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  if(ARG_TEST_ONLY)
    set_property(GLOBAL APPEND PROPERTY ZOL_TEST_MODULES ${target})
  else()
    set_property(GLOBAL APPEND PROPERTY ZOL_MODULES ${target})
  endif()
endfunction()
