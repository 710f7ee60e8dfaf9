#!/bin/bash
# The manual page, linted by mandoc and groff, as the build makes it from
# man/zirada.1.in and installs it.
. "$(dirname "$0")/common.sh"

echo "== the manual page"
# The README's build, configured here if the tests' stage has not done so.
cmake -B build
mandoc -T lint -W warning build/zirada.1
test -z "$(groff -man -ww -z build/zirada.1 2>&1)"
echo "manual page: no warnings"
