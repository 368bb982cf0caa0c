# Cross build for 32-bit x86 (SSE2 arithmetic is selected by the build), run under qemu-user:
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(REGFIT_CROSS_TRIPLE i686-linux-gnu)
set(REGFIT_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
