# Installation, in three components that the packages follow:
#   runtime      the shared library with its SONAME link (on Windows the
#                DLL, in bin/), the README and the licence;
#   development  the header, the .so link (on Windows the import library),
#                the CMake package (find_package
#                (regfit) gives regfit::regfit), regfit.pc, regfit(3) and
#                the library's example with the CMakeLists that builds it;
#   program      fitreport, fitreport(1) and the example data files.
include(CMakePackageConfigHelpers)

set(REGFIT_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/regfit")

install(TARGETS regfit EXPORT regfitTargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    COMPONENT runtime NAMELINK_COMPONENT development
  # Windows: the DLL goes beside the programs, its import library to lib/.
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT runtime
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT development
  PUBLIC_HEADER DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/regfit" COMPONENT development)
install(FILES README.md LICENSE DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT runtime)
install(FILES examples/fit_line.cpp examples/CMakeLists.txt
  DESTINATION "${CMAKE_INSTALL_DOCDIR}/examples" COMPONENT development)

install(EXPORT regfitTargets NAMESPACE regfit:: DESTINATION "${REGFIT_CMAKE_DIR}"
  COMPONENT development)
configure_package_config_file(cmake/regfitConfig.cmake.in
  "${PROJECT_BINARY_DIR}/regfitConfig.cmake"
  INSTALL_DESTINATION "${REGFIT_CMAKE_DIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/regfitConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/regfitConfig.cmake"
              "${PROJECT_BINARY_DIR}/regfitConfigVersion.cmake"
  DESTINATION "${REGFIT_CMAKE_DIR}" COMPONENT development)

# The .pc file finds the prefix from its own place, so that an install with
# --prefix, a package or a moved tree stays usable.  A distribution's
# package, whose prefix is the system's, names it instead (debian/rules
# does), so that pkg-config recognises the system's own folders and leaves
# them out of the flags.
if(REGFIT_PC_RELOCATABLE)
  file(RELATIVE_PATH _regfit_pc_to_prefix
    "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig" "${CMAKE_INSTALL_PREFIX}")
  string(REGEX REPLACE "/$" "" _regfit_pc_to_prefix "${_regfit_pc_to_prefix}")
  set(REGFIT_PC_PREFIX "\${pcfiledir}/${_regfit_pc_to_prefix}")
else()
  set(REGFIT_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
endif()
configure_file(cmake/regfit.pc.in "${PROJECT_BINARY_DIR}/regfit.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/regfit.pc"
  DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT development)
# reg_fit.3 and reg_predict.3 are links to regfit.3, and are installed as
# such; not on Windows, where an extractor makes a file of a few bytes of a
# link (the .zip's HTML pages have those names, windows.cmake).
if(WIN32)
  install(FILES man/regfit.3 DESTINATION "${CMAKE_INSTALL_MANDIR}/man3" COMPONENT development)
else()
  install(FILES man/regfit.3 man/reg_fit.3 man/reg_predict.3
    DESTINATION "${CMAKE_INSTALL_MANDIR}/man3" COMPONENT development)
endif()

install(TARGETS fitreport RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT program)
install(FILES man/fitreport.1 DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT program)
file(GLOB _regfit_example_data CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/examples/*.dat")
install(FILES ${_regfit_example_data}
  DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/fitreport/examples" COMPONENT program)
