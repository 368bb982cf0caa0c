# Shared part of the cross toolchains: Debian's cross compilers for the
# triple REGFIT_CROSS_TRIPLE, its libraries under /usr/<triple>, and
# qemu-user to run what is built (tests included) on this machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${REGFIT_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${REGFIT_CROSS_TRIPLE}-g++)
# The Fortran compiler of the triple, where it is installed: the Fortran
# example is built and tested only then.
find_program(REGFIT_CROSS_FORTRAN ${REGFIT_CROSS_TRIPLE}-gfortran)
if(REGFIT_CROSS_FORTRAN)
  set(CMAKE_Fortran_COMPILER ${REGFIT_CROSS_FORTRAN})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${REGFIT_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${REGFIT_QEMU} -L /usr/${REGFIT_CROSS_TRIPLE})
