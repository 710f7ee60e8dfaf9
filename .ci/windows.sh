#!/bin/bash
# The Windows program, MinGW-w64 with warnings as errors, tested under wine
# in a wine of its own inside the build folder.
. "$(dirname "$0")/common.sh"

echo "== Windows: MinGW-w64, warnings as errors, tests under wine"
use_samples
export WINEDEBUG=-all
export WINEPREFIX="$PWD/build-windows/wine"
cmake -B build-windows --toolchain cmake/mingw-w64.cmake -DCMAKE_CXX_FLAGS=-Werror
cmake --build build-windows -j
wineboot -i
wineserver -w
ctest --test-dir build-windows -j8 --output-on-failure
