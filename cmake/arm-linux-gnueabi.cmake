# Cross-compiles zirada for 32-bit ARM Linux with Debian's
# g++-arm-linux-gnueabi, and runs its tests under qemu-user
# (qemu-user-static):
#   cmake -B build-arm --toolchain cmake/arm-linux-gnueabi.cmake
# Debian's armhf C library is built for ARMv7, and a static program carries
# it, so the Pi Zero, Zero W and Pi 1 (ARMv6, arm1176) would stop at its
# first instruction. The armel one is built for ARMv5TE: linked statically,
# the program runs on every Pi's 32-bit system, ARMv6, ARMv7 and ARMv8
# alike. The tests run on the emulator's default processor, and on the
# Pi 1's with QEMU_CPU=arm1176 in ctest's environment.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ZIRADA_TRIPLET arm-linux-gnueabi)
set(ZIRADA_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
