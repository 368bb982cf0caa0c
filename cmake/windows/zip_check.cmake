# Run by cpack over the tree the Windows .zip is to hold, before it makes
# the .zip (CPACK_PRE_BUILD_SCRIPTS, package.cmake): the .zip is not made
# without what its README.txt lists that a build can lack, the page and the
# C interface's MSVC import library, and says how to have them.
set(_root "${CPACK_TEMPORARY_DIRECTORY}")
if(NOT EXISTS "${_root}/${CPACK_REGFIT_WEB_DIR}/index.html")
  message(FATAL_ERROR "The .zip holds the page (${CPACK_REGFIT_WEB_DIR}/index.html), which "
    "this build did not make: configure it with -DREGFIT_WEB=ON, which builds the page "
    "through a wasm build with emscripten (Debian: emscripten).")
endif()
if(NOT EXISTS "${_root}/${CPACK_REGFIT_LIB_DIR}/regfit_c.lib")
  message(FATAL_ERROR "The .zip holds the MSVC import library ${CPACK_REGFIT_LIB_DIR}/regfit_c.lib, "
    "which llvm-dlltool makes (Debian: llvm); it was not found when this build was configured: "
    "install it and configure again.")
endif()
