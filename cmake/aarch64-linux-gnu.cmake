# Cross-compiles zirada for 64-bit ARM Linux (Raspberry Pi OS 64-bit, ARM
# Chromebooks) with Debian's g++-aarch64-linux-gnu, and runs its tests
# under qemu-user (qemu-user-static):
#   cmake -B build-aarch64 --toolchain cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZIRADA_TRIPLET aarch64-linux-gnu)
set(ZIRADA_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
