# GoogleTest for the unit tests: the installed one where find_package finds
# it, otherwise built here from its sources, which Debian's googletest
# package puts in /usr/src/googletest (libgtest-dev adds /usr/src/gtest).  A
# cross build finds no installed one for its target and builds its own.
# Sets REGFIT_GTEST_FOUND; where none is found the build goes on without the
# unit tests, and the test suite says what to install.
set(REGFIT_GTEST_SOURCE "" CACHE PATH "GoogleTest sources to build when none is installed")
set(REGFIT_GTEST_FOUND FALSE)

find_package(GTest QUIET)
if(GTest_FOUND)
  set(REGFIT_GTEST_FOUND TRUE)
  return()
endif()

set(_regfit_gtest_dir "")
foreach(_dir IN ITEMS ${REGFIT_GTEST_SOURCE} /usr/src/googletest /usr/src/gtest)
  if(EXISTS "${_dir}/CMakeLists.txt")
    set(_regfit_gtest_dir "${_dir}")
    break()
  endif()
endforeach()
if(NOT _regfit_gtest_dir)
  message(WARNING
    "GoogleTest was not found, so the unit tests are not built, and the test "
    "unit_tests.need_googletest fails to say so.  The program, the library and "
    "every other test build as usual.  To build the unit tests, install Debian's "
    "googletest package (or libgtest-dev), or set REGFIT_GTEST_SOURCE to a "
    "GoogleTest source tree; to leave them out on purpose, configure with "
    "-DREGFIT_UNIT_TESTS=OFF.")
  return()
endif()
message(STATUS "GoogleTest: building it from ${_regfit_gtest_dir}")

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory("${_regfit_gtest_dir}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
foreach(_target IN ITEMS gtest gtest_main)
  # Its code, not ours: none of our warnings, and none of them as errors.
  set_target_properties(${_target} PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
  target_compile_options(${_target} PRIVATE -w)
  if(NOT TARGET GTest::${_target})  # older sources make no alias of their own
    add_library(GTest::${_target} ALIAS ${_target})
  endif()
endforeach()
set(REGFIT_GTEST_FOUND TRUE)
