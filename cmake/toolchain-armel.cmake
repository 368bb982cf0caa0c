# Cross build for 32-bit ARM with soft-float arithmetic (Debian armel), run under qemu-user:
#   cmake -S . -B build-armel -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armel.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(REGFIT_CROSS_TRIPLE arm-linux-gnueabi)
set(REGFIT_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
