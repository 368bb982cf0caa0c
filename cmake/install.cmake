# Installation, in three components that the packages follow:
#   runtime      the shared libraries with their SONAME links, libregfit
#                and the C interface's libregfit_c (on Windows the DLLs, in
#                bin/), the licence, and the README with the documents it
#                links (NEWS.md, r/NEWS.md, docs/) laid out as in the tree,
#                so that its links resolve;
#   development  the headers regfit/regfit.h and regfit_c/regfit_c.h with
#                the Fortran module's source regfit_c/regfit_c.f90, the .so
#                links (on Windows the import libraries), the CMake package
#                (find_package(regfit) gives regfit::regfit and
#                regfit::regfit_c), regfit.pc and regfit_c.pc, regfit(3),
#                regfit_c(3), and the libraries' examples with the
#                CMakeLists that builds them;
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
# The C interface as a shared library beside libregfit; a wasm build's, a
# static library for its own tests (regfit_c/CMakeLists.txt), is not
# installed.
if(NOT EMSCRIPTEN)
  install(TARGETS regfit_c EXPORT regfitTargets
    LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
      COMPONENT runtime NAMELINK_COMPONENT development
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT runtime
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT development
    PUBLIC_HEADER DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/regfit_c" COMPONENT development)
endif()
# The Fortran module as source, for the users' own compiler: a .mod file
# serves one compiler's version only.
install(FILES regfit_c/regfit_c.f90 DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/regfit_c"
  COMPONENT development)
install(FILES README.md NEWS.md LICENSE DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT runtime)
install(FILES r/NEWS.md DESTINATION "${CMAKE_INSTALL_DOCDIR}/r" COMPONENT runtime)
install(DIRECTORY docs/ DESTINATION "${CMAKE_INSTALL_DOCDIR}/docs" COMPONENT runtime)
install(FILES examples/fit_line.cpp examples/fit_line.c examples/fit_line.f90
              examples/fit_chunks.c examples/CMakeLists.txt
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
configure_file(cmake/regfit_c.pc.in "${PROJECT_BINARY_DIR}/regfit_c.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/regfit.pc" "${PROJECT_BINARY_DIR}/regfit_c.pc"
  DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT development)
# reg_fit.3 and reg_predict.3 are links to regfit.3, and each function's
# page of the C interface a link to regfit_c.3; they are installed as such,
# but not on Windows, where an extractor makes a file of a few bytes of a
# link (the .zip's HTML pages have those names, windows.cmake).
file(GLOB _regfit_c_man_links LIST_DIRECTORIES false "${PROJECT_SOURCE_DIR}/man/regfit_*.3")
list(REMOVE_ITEM _regfit_c_man_links "${PROJECT_SOURCE_DIR}/man/regfit_c.3")
if(WIN32)
  install(FILES man/regfit.3 man/regfit_c.3
    DESTINATION "${CMAKE_INSTALL_MANDIR}/man3" COMPONENT development)
else()
  install(FILES man/regfit.3 man/reg_fit.3 man/reg_predict.3 man/regfit_c.3 ${_regfit_c_man_links}
    DESTINATION "${CMAKE_INSTALL_MANDIR}/man3" COMPONENT development)
endif()

install(TARGETS fitreport RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT program)
install(FILES man/fitreport.1 DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT program)
file(GLOB _regfit_example_data CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/examples/*.dat")
install(FILES ${_regfit_example_data}
  DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/fitreport/examples" COMPONENT program)
