# Packages made by cpack from the install components: three Debian packages
# (libregfit1, libregfit-dev, fitreport), and one .tar.gz of everything.
set(REGFIT_PACKAGE_MAINTAINER "The regfit developers" CACHE STRING
    "Maintainer named in the Debian packages")

set(CPACK_PACKAGE_NAME regfit)
set(CPACK_PACKAGE_VENDOR "The regfit developers")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_FILE_NAME "regfit-${PROJECT_VERSION}")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_COMPONENTS_ALL runtime development program)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_COMPONENT_PROGRAM_DEPENDS runtime)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# One .deb per component, each depending on the runtime package it needs.
# The first line of each description is the package's summary (see
# cpack_options.cmake).
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${REGFIT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(_regfit_licence "The software is under the MIT licence: /usr/share/doc/regfit/LICENSE.")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libregfit1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "Weighted least squares under linear equality constraints - library\n\
reg_fit fits a linear model by weighted least squares under linear\n\
equality constraints; reg_predict gives predictions with their variances.\n\
Every result is the same to the last bit on every conforming platform.\n\
${_regfit_licence}")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libregfit-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "Weighted least squares under linear equality constraints - development files\n\
The header regfit/regfit.h, the CMake package regfit (target regfit::regfit),\n\
regfit.pc for pkg-config and the manual page regfit(3).\n\
${_regfit_licence}")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME fitreport)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION science)
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION
    "Weighted least squares under linear equality constraints - report program\n\
fitreport reads one problem from a text file, echoes it, fits it and prints\n\
the estimates with their standard errors, goodness of fit and\n\
per-observation diagnostics.\n\
${_regfit_licence}")

# The C library's version comes from dpkg-shlibdeps where dpkg-dev has it;
# without it, the packages name libc6 with no version.
find_program(REGFIT_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(REGFIT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # libregfit.so.1 is found in the build, and named by the component's own
  # dependency instead.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${PROJECT_BINARY_DIR}/regfit")
else()
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS libc6)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS libc6)
endif()

include(CPack)
