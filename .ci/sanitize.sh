#!/bin/bash
# clang with warnings as errors, under the address and undefined-behaviour
# sanitizers.
. "$(dirname "$0")/common.sh"

echo "== clang, warnings as errors, address and undefined-behaviour sanitizers"
use_samples
CXX=clang++ cmake -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_CXX_FLAGS="-Werror -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake --build build-sanitize -j
ctest --test-dir build-sanitize --output-on-failure -LE web
