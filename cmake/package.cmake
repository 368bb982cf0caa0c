# The binary archive made by cpack from the install components (with the
# page, REGFIT_WEB, the web component too): every component in one archive, named for what it holds (the version, system and
# processor, as regfit-1.0.0-Linux-x86_64.tar.gz) and written into the build
# folder.  Unpacked, its top folder is an install prefix.  The Debian
# packages are made from debian/ instead.
set(CPACK_PACKAGE_NAME regfit)
set(CPACK_PACKAGE_VENDOR "The regfit developers")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_FILE_NAME
    "regfit-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}")
# One archive format for each kind of system.  The Windows executables
# carry no symbols or debugging sections (the MinGW runtime linked in would
# bring its own).
# The .zip is not made without the page and regfit_c.lib, which its
# README.txt lists (cmake/windows/zip_check.cmake says how to have them).
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_STRIP_FILES TRUE)
  set(CPACK_REGFIT_WEB_DIR "${CMAKE_INSTALL_DATADIR}/regfit/web")
  set(CPACK_REGFIT_LIB_DIR "${CMAKE_INSTALL_LIBDIR}")
  set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/windows/zip_check.cmake")
else()
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_COMPONENTS_ALL runtime development program)
if(REGFIT_WEB)
  list(APPEND CPACK_COMPONENTS_ALL web)
endif()
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_COMPONENT_PROGRAM_DEPENDS runtime)

include(CPack)
