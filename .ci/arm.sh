#!/bin/bash
# The 64-bit and 32-bit ARM programs, warnings as errors, tested under
# qemu-user.
. "$(dirname "$0")/common.sh"

echo "== ARM: 64-bit and 32-bit, warnings as errors, tests under qemu-user"
use_samples
for triplet in aarch64-linux-gnu arm-linux-gnueabi; do
	cmake -B "build-$triplet" --toolchain "cmake/$triplet.cmake" \
		-DCMAKE_CXX_FLAGS=-Werror
	cmake --build "build-$triplet" -j
	ctest --test-dir "build-$triplet" -j8 --output-on-failure
done
# The 32-bit program again on the Pi Zero's and Pi 1's processor (ARMv6).
QEMU_CPU=arm1176 ctest --test-dir build-arm-linux-gnueabi -j8 --output-on-failure
