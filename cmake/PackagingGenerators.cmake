# Read by CPack when it runs, once for each generator (CPACK_PROJECT_CONFIG_FILE): which components
# each kind of package holds. See Packaging.cmake.
if(CPACK_GENERATOR STREQUAL "DEB")
  # The Linux tools, installed where Debian puts programs, without their debugging information.
  set(CPACK_COMPONENTS_ALL tools)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CPACK_ZOL_TOOLS_SUMMARY}")
elseif(CPACK_ZOL_TOOLS_IN_ZIP)
  set(CPACK_COMPONENTS_ALL modules tools)
else()
  set(CPACK_COMPONENTS_ALL modules)
endif()
