# Cross-compiles zirada for 32-bit ARM Linux with hardware floating point
# (Raspberry Pi OS 32-bit) with Debian's g++-arm-linux-gnueabihf, and runs
# its tests under qemu-user (qemu-user-static):
#   cmake -B build-armhf --toolchain cmake/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ZIRADA_TRIPLET arm-linux-gnueabihf)
set(ZIRADA_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
