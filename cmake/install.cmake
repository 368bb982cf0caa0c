# Installation, in three components that the packages follow:
#   runtime      the shared library with its SONAME link (on Windows the
#                DLL, in bin/), and the licence;
#   development  the header, the .so link (on Windows the import library),
#                the CMake package (find_package
#                (regfit) gives regfit::regfit), regfit.pc and regfit(3);
#   program      fitreport and fitreport(1).
include(CMakePackageConfigHelpers)

set(REGFIT_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/regfit")

install(TARGETS regfit EXPORT regfitTargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    COMPONENT runtime NAMELINK_COMPONENT development
  # Windows: the DLL goes beside the programs, its import library to lib/.
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT runtime
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT development
  PUBLIC_HEADER DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/regfit" COMPONENT development)
install(FILES LICENSE DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT runtime)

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
# --prefix, a package or a moved tree stays usable.
file(RELATIVE_PATH REGFIT_PC_TO_PREFIX
  "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig" "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/$" "" REGFIT_PC_TO_PREFIX "${REGFIT_PC_TO_PREFIX}")
configure_file(cmake/regfit.pc.in "${PROJECT_BINARY_DIR}/regfit.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/regfit.pc"
  DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT development)
# reg_fit.3 and reg_predict.3 are links to regfit.3, and are installed as such.
install(FILES man/regfit.3 man/reg_fit.3 man/reg_predict.3
  DESTINATION "${CMAKE_INSTALL_MANDIR}/man3" COMPONENT development)

install(TARGETS fitreport RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT program)
install(FILES man/fitreport.1 DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT program)
