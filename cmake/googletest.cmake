# GoogleTest for the tests: the installed one where find_package finds it,
# otherwise built here from its sources, which Debian's googletest package
# puts in /usr/src/googletest (libgtest-dev adds /usr/src/gtest).  A cross
# build finds no installed one for its target and always builds its own.
find_package(GTest QUIET)
if(GTest_FOUND)
  return()
endif()

set(REGFIT_GTEST_SOURCE "" CACHE PATH "GoogleTest sources to build when none is installed")
set(_regfit_gtest_dir "")
foreach(_dir IN ITEMS ${REGFIT_GTEST_SOURCE} /usr/src/googletest /usr/src/gtest)
  if(EXISTS "${_dir}/CMakeLists.txt")
    set(_regfit_gtest_dir "${_dir}")
    break()
  endif()
endforeach()
if(NOT _regfit_gtest_dir)
  message(FATAL_ERROR
    "The tests need GoogleTest, and none was found: install libgtest-dev, or "
    "Debian's googletest package (its sources in /usr/src/googletest), or set "
    "REGFIT_GTEST_SOURCE to a GoogleTest source tree, or configure with "
    "-DREGFIT_BUILD_TESTS=OFF.")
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
