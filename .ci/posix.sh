#!/bin/bash
# The console program from POSIX.1-2008 alone, as on a Mac or a BSD.
. "$(dirname "$0")/common.sh"

echo "== the console program from POSIX.1-2008 alone, as on a Mac or a BSD"
use_samples
cmake -B build-posix -DZIRADA_POSIX=ON -DCMAKE_CXX_FLAGS=-Werror
cmake --build build-posix -j
ctest --test-dir build-posix -j8 --output-on-failure -LE web
