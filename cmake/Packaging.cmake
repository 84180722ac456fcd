# The download for patch authors: `cmake --install` and CPack put the deliverables, the read-me for
# patch authors, the module reference, the changelog and the licence into one folder, and
# `cpack -G ZIP` zips it as zol-converters-<version>-win32.zip (from the 32-bit Windows build).
#
# Layout, meant to be unzipped into (or installed with --prefix into) the host's module folder:
#   zol_*.sem                              the deliverables, and nothing else of the build
#   zol-converters-docs/patch-authors.md   installing, passing modes, lists, words
#   zol-converters-docs/modules.md         the module reference
#   zol-converters-docs/CHANGELOG.md       what each release brought
#   zol-converters-docs/LICENSE            the terms under which the modules may be used and passed on
#
# Include this after add_subdirectory(modules): it reads the ZOL_MODULES property that
# zol_add_module fills with the deliverables (test-only modules are never in it).

set(ZOL_PACKAGE_NAME zol-converters)
set(ZOL_PACKAGE_DOCUMENTS_FOLDER zol-converters-docs)
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(ZOL_PACKAGE_SYSTEM win32)
elseif(WIN32)
  set(ZOL_PACKAGE_SYSTEM win64)
else()
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" ZOL_PACKAGE_SYSTEM)
endif()

# Without an explicit prefix, `cmake --install <build>` fills <build>/install rather than a system
# folder; `--prefix <module folder>` installs straight into the host's module folder.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX ${CMAKE_BINARY_DIR}/install CACHE PATH "Where cmake --install puts the package" FORCE)
endif()

get_property(zol_deliverables GLOBAL PROPERTY ZOL_MODULES)
if(NOT zol_deliverables)
  message(FATAL_ERROR "Packaging: no deliverables registered; include Packaging after the modules")
endif()
foreach(deliverable IN LISTS zol_deliverables)
  # The module file alone: never the import library that the Windows linker leaves next to it.
  install(FILES $<TARGET_FILE:${deliverable}> DESTINATION .)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/docs/patch-authors.md ${PROJECT_SOURCE_DIR}/docs/modules.md
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${ZOL_PACKAGE_DOCUMENTS_FOLDER})

set(CPACK_PACKAGE_NAME ${ZOL_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "${ZOL_AUTHOR_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Converter modules between the host's GUI data types")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME ${ZOL_PACKAGE_SYSTEM})
set(CPACK_PACKAGE_FILE_NAME ${ZOL_PACKAGE_NAME}-${PROJECT_VERSION}-${ZOL_PACKAGE_SYSTEM})
set(CPACK_GENERATOR ZIP)
# The files sit at the top of the zip, so that unzipping into the module folder puts the modules there.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/\\\\.git/")
include(CPack)
