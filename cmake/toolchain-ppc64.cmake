# Cross build for 64-bit POWER, big-endian (Debian ppc64), run under qemu-user:
#   cmake -S . -B build-ppc64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-ppc64.cmake
set(CMAKE_SYSTEM_PROCESSOR ppc64)
set(REGFIT_CROSS_TRIPLE powerpc64-linux-gnu)
set(REGFIT_QEMU qemu-ppc64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
