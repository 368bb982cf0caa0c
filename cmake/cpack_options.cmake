# Read by cpack for each generator.  A Debian package's summary is the first
# line of its own description: CPack puts the project's summary, the same for
# every package, in front of it unless that summary is CPack's default.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CPACK_DEFAULT_PACKAGE_DESCRIPTION_SUMMARY}")
endif()
