# Cross build for 64-bit MIPS, little-endian (Debian mips64el), run under qemu-user:
#   cmake -S . -B build-mips64el -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mips64el.cmake
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(REGFIT_CROSS_TRIPLE mips64el-linux-gnuabi64)
set(REGFIT_QEMU qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
