# Cross build for Windows x86-64 with Debian's MinGW-w64 compilers (the posix
# thread model), every test program run under wine on this machine:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake
# wine runs with a UTF-8 locale, so that arguments and file names outside the
# ANSI code page reach the program as the characters they are, and with its
# own diagnostics off, so that standard error holds only what the program
# writes.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(REGFIT_CROSS_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${REGFIT_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${REGFIT_CROSS_TRIPLE}-g++-posix)
# The Fortran compiler of the triple, where it is installed: the Fortran
# example is built and tested only then.
find_program(REGFIT_CROSS_FORTRAN ${REGFIT_CROSS_TRIPLE}-gfortran-posix)
if(REGFIT_CROSS_FORTRAN)
  set(CMAKE_Fortran_COMPILER ${REGFIT_CROSS_FORTRAN})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${REGFIT_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(REGFIT_WINE wine)
if(NOT REGFIT_WINE)
  set(REGFIT_WINE wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all LC_ALL=C.UTF-8 ${REGFIT_WINE})
