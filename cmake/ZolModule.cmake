# zol_add_module(<code> SOURCES <files...> [LIBRARIES <targets...>] [TEST_ONLY])
# Builds the deliverable zol_<code>.sem: a shared library without "lib" prefix, exporting only
# getModuleProperties and makeModule. TEST_ONLY modules are built the same way but never shipped.
function(zol_add_module code)
  cmake_parse_arguments(ARG "TEST_ONLY" "" "SOURCES;LIBRARIES" ${ARGN})
  set(target zol_${code})
  add_library(${target} SHARED ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/framework/exports.cpp)
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".sem" OUTPUT_NAME ${target})
  target_link_libraries(${target} PRIVATE zol_framework zol_toolkit ${ARG_LIBRARIES} zol_warnings zol_static_runtime)
  if(WIN32)
    # The parts of the static C++ runtime that a module needs, in place of much larger ones.
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/framework/windows_runtime.cpp)
    # No import library or version suffix: the host only ever loads the .sem itself.
    set_target_properties(${target} PROPERTIES IMPORT_PREFIX "" IMPORT_SUFFIX ".sem.a")
    target_link_options(${target} PRIVATE -Wl,--kill-at -s)
  else()
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  if(NOT ARG_TEST_ONLY)
    set_property(GLOBAL APPEND PROPERTY ZOL_MODULES ${target})
  endif()
endfunction()
