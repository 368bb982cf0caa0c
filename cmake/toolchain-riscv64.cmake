# Cross build for 64-bit RISC-V (Debian riscv64), run under qemu-user:
#   cmake -S . -B build-riscv64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-riscv64.cmake
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(REGFIT_CROSS_TRIPLE riscv64-linux-gnu)
set(REGFIT_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
