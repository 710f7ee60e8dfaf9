#!/bin/bash
# g++ with warnings as errors, against the shared glibc (the build that
# memcheck watches).
. "$(dirname "$0")/common.sh"

echo "== g++, warnings as errors"
use_samples
build_werror
# The page's test (label web) is the same in every build: once is enough.
ctest --test-dir build-werror --output-on-failure -LE web
