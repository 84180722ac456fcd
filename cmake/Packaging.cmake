# What a release hands out, as two install components and CPack packages of them:
#
# - "modules", the download for patch authors: `cmake --install` and `cpack -G ZIP` of the 32-bit
#   Windows build put the deliverables, the read-me for patch authors, the module reference, the
#   changelog and the licence into zol-converters-<version>-win32.zip. Meant to be unzipped into (or
#   installed with --prefix into) the host's module folder:
#     zol_*.sem                              the deliverables, and nothing else of the build
#     zol-converters-docs/patch-authors.md   installing, passing modes, lists, words
#     zol-converters-docs/modules.md         the module reference
#     zol-converters-docs/CHANGELOG.md       what each release brought
#     zol-converters-docs/LICENSE            the terms under which the modules may be used and passed on
#
# - "tools", semhost and semval for module developers, never installed by a plain `cmake --install`
#   (it would put programs into the host's module folder); `cmake --install --component tools` or CPack:
#   - from the 32-bit Windows build, with the same `cpack -G ZIP`, zol-tools-<version>-win32.zip: the
#     32-bit programs, which load 32-bit modules in-process on Windows and import system DLLs only,
#       zol-tools/semhost.exe, zol-tools/semval.exe, zol-tools/module-developers.md (the read-me),
#       zol-tools/CHANGELOG.md, zol-tools/LICENSE
#   - from the Linux build, `cpack -G DEB` makes the Debian package zol-tools_<version>_<arch>.deb:
#       /usr/bin/semhost, /usr/bin/semval (they run native modules and, emulated, 32-bit Windows ones),
#       /usr/share/man/man1/semhost.1.gz, semval.1.gz, the read-me, the changelog and the copyright in
#       /usr/share/doc/zol-tools/; its Depends come from the programs themselves (dpkg-shlibdeps):
#       the C and C++ runtimes and Debian's Unicorn library, libunicorn2.
#
# Include this after add_subdirectory(modules) and add_subdirectory(tools): it reads the ZOL_MODULES
# property that zol_add_module fills with the deliverables (test-only modules are never in it).

set(ZOL_PACKAGE_NAME zol-converters)
set(ZOL_PACKAGE_DOCUMENTS_FOLDER zol-converters-docs)
set(ZOL_TOOLS_PACKAGE_NAME zol-tools)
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

# ---- modules ----------------------------------------------------------------------------------------
get_property(zol_deliverables GLOBAL PROPERTY ZOL_MODULES)
if(NOT zol_deliverables)
  message(FATAL_ERROR "Packaging: no deliverables registered; include Packaging after the modules")
endif()
foreach(deliverable IN LISTS zol_deliverables)
  # The module file alone: never the import library that the Windows linker leaves next to it.
  install(FILES $<TARGET_FILE:${deliverable}> DESTINATION . COMPONENT modules)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/docs/patch-authors.md ${PROJECT_SOURCE_DIR}/docs/modules.md
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${ZOL_PACKAGE_DOCUMENTS_FOLDER} COMPONENT modules)

# ---- tools ------------------------------------------------------------------------------------------
# `cmake --build <build> --target tools` builds what the tools' package holds.
add_custom_target(tools DEPENDS semhost semval)
if(WIN32)
  set(zol_tools_folder ${ZOL_TOOLS_PACKAGE_NAME})
  install(TARGETS semhost semval RUNTIME DESTINATION ${zol_tools_folder} COMPONENT tools EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/module-developers.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
                ${PROJECT_SOURCE_DIR}/LICENSE
          DESTINATION ${zol_tools_folder} COMPONENT tools EXCLUDE_FROM_ALL)
else()
  # Debian keeps manual pages and long documents compressed; -n leaves out the time, so that the
  # same sources give the same package.
  find_program(ZOL_GZIP gzip REQUIRED)
  set(zol_compressed)
  foreach(source IN ITEMS docs/man/semhost.1 docs/man/semval.1 CHANGELOG.md)
    get_filename_component(name ${source} NAME)
    if(name STREQUAL "CHANGELOG.md")
      set(name changelog)
    endif()
    set(compressed ${CMAKE_BINARY_DIR}/tools-package/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tools-package
                       COMMAND ${ZOL_GZIP} -9nc ${PROJECT_SOURCE_DIR}/${source} > ${compressed}
                       DEPENDS ${PROJECT_SOURCE_DIR}/${source}
                       COMMENT "Compressing ${source} for the tools' package")
    list(APPEND zol_compressed ${compressed})
  endforeach()
  add_custom_target(tools_package_documents ALL DEPENDS ${zol_compressed})
  add_dependencies(tools tools_package_documents)
  list(GET zol_compressed 2 zol_compressed_changelog)
  list(REMOVE_AT zol_compressed 2)
  include(GNUInstallDirs)
  install(TARGETS semhost semval RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools EXCLUDE_FROM_ALL)
  install(FILES ${zol_compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools EXCLUDE_FROM_ALL)
  set(zol_tools_documents ${CMAKE_INSTALL_DATAROOTDIR}/doc/${ZOL_TOOLS_PACKAGE_NAME})
  install(FILES ${PROJECT_SOURCE_DIR}/docs/module-developers.md ${zol_compressed_changelog}
          DESTINATION ${zol_tools_documents} COMPONENT tools EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${zol_tools_documents} RENAME copyright
          COMPONENT tools EXCLUDE_FROM_ALL)
endif()

# ---- CPack --------------------------------------------------------------------------------------------
set(CPACK_PACKAGE_NAME ${ZOL_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "${ZOL_AUTHOR_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Converter modules between the host's GUI data types")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZOL_AUTHOR_NAME} <${ZOL_AUTHOR_EMAIL}>")
set(CPACK_SYSTEM_NAME ${ZOL_PACKAGE_SYSTEM})
set(CPACK_PACKAGE_FILE_NAME ${ZOL_PACKAGE_NAME}-${PROJECT_VERSION}-${ZOL_PACKAGE_SYSTEM})
set(CPACK_GENERATOR ZIP)
# One package for each component; which components a generator packs is chosen in
# PackagingGenerators.cmake, when CPack runs.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackagingGenerators.cmake)
# The Windows build zips its tools beside its modules.
set(CPACK_ZOL_TOOLS_IN_ZIP ${WIN32})

# Zips: the modules' files sit at the top, so that unzipping into the module folder puts the modules
# there; the tools have their folder in the zip.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_ARCHIVE_MODULES_FILE_NAME ${ZOL_PACKAGE_NAME}-${PROJECT_VERSION}-${ZOL_PACKAGE_SYSTEM})
set(CPACK_ARCHIVE_TOOLS_FILE_NAME ${ZOL_TOOLS_PACKAGE_NAME}-${PROJECT_VERSION}-${ZOL_PACKAGE_SYSTEM})

# The Debian package of the Linux tools.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${ZOL_TOOLS_PACKAGE_NAME})
set(CPACK_DEBIAN_TOOLS_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZOL_AUTHOR_WEBSITE}")
set(CPACK_DEBIAN_TOOLS_PACKAGE_SHLIBDEPS ON)
# The synopsis (the summary while CPack makes the Debian package), then the lines Debian indents.
set(CPACK_ZOL_TOOLS_SUMMARY "try and check modules of the modular-synthesizer host (semhost, semval)")
string(JOIN "\n" CPACK_DEBIAN_TOOLS_DESCRIPTION
       "semhost loads .sem modules into a stand-in host and plays the user: it sets"
       "pins, wires modules together, and saves and opens patches."
       "semval checks that a module cannot hurt the host: identity, lifecycle and"
       "leaks, conduct, hostile values, random events, memory running out and a"
       "failing host, each check isolated in a child process; it reports as a table,"
       "as JSON and as JUnit XML for CI systems."
       "Both run native Linux modules and, in an emulated x86-32 machine, the"
       "32-bit Windows modules that the host loads.")

set(CPACK_SOURCE_GENERATOR "")
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/\\\\.git/")
include(CPack)
