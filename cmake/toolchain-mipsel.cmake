# Cross build for 32-bit MIPS, little-endian (Debian mipsel), run under qemu-user:
#   cmake -S . -B build-mipsel -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mipsel.cmake
set(CMAKE_SYSTEM_PROCESSOR mips)
set(REGFIT_CROSS_TRIPLE mipsel-linux-gnu)
set(REGFIT_QEMU qemu-mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
