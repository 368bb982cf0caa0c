# Cross build for 32-bit ARM with VFP arithmetic (Debian armhf), run under qemu-user:
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(REGFIT_CROSS_TRIPLE arm-linux-gnueabihf)
set(REGFIT_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
