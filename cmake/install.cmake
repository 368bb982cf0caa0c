# Installation: the library with its SONAME links and header, the program,
# a CMake package (find_package(regfit) gives regfit::regfit) and regfit.pc.
include(CMakePackageConfigHelpers)

set(REGFIT_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/regfit")

install(TARGETS regfit EXPORT regfitTargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  PUBLIC_HEADER DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/regfit")
install(TARGETS fitreport RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

install(EXPORT regfitTargets NAMESPACE regfit:: DESTINATION "${REGFIT_CMAKE_DIR}")
configure_package_config_file(cmake/regfitConfig.cmake.in
  "${PROJECT_BINARY_DIR}/regfitConfig.cmake"
  INSTALL_DESTINATION "${REGFIT_CMAKE_DIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/regfitConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/regfitConfig.cmake"
              "${PROJECT_BINARY_DIR}/regfitConfigVersion.cmake"
  DESTINATION "${REGFIT_CMAKE_DIR}")

# The .pc file finds the prefix from its own place, so that an install with
# --prefix, or a moved tree, stays usable.
file(RELATIVE_PATH REGFIT_PC_TO_PREFIX
  "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig" "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/$" "" REGFIT_PC_TO_PREFIX "${REGFIT_PC_TO_PREFIX}")
configure_file(cmake/regfit.pc.in "${PROJECT_BINARY_DIR}/regfit.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/regfit.pc"
  DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
