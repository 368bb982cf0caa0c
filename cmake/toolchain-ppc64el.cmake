# Cross build for 64-bit POWER, little-endian (Debian ppc64el), run under qemu-user:
#   cmake -S . -B build-ppc64el -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-ppc64el.cmake
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(REGFIT_CROSS_TRIPLE powerpc64le-linux-gnu)
set(REGFIT_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
