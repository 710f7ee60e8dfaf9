#!/bin/bash
# The tests of the warnings-as-errors build under valgrind's memcheck,
# following each test into the program.
. "$(dirname "$0")/common.sh"

echo "== valgrind's memcheck, following each test into the program"
use_samples
# The warnings stage's build, made here if that stage has not made it.
build_werror
# The stress tests' thousand runs each would take many minutes under it,
# and the page's test runs a browser, not this build's program.
ctest --test-dir build-werror -T memcheck -j8 --output-on-failure -LE 'stress|web'
