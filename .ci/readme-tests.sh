#!/bin/bash
# The README's test command, exactly as the README gives it (the page's
# tests in Chromium and Firefox among them), on the program that ships:
# linked with musl.
. "$(dirname "$0")/common.sh"

echo "== the README's test command (the program linked with musl)"
command='cmake -B build && cmake --build build -j && ctest --test-dir build --output-on-failure --no-tests=error'
# grep reads all of it: one that quit at the first match could leave sed
# writing to a closed pipe, and pipefail would take that for a failure.
sed 's/^[[:space:]]*//' README.md | grep -xF "$command" >/dev/null ||
	{ echo "README.md no longer gives the test command: $command"; exit 1; }
use_samples
need_web_modules
eval "$command"
grep -qx 'ZIRADA_LIBC_USED:INTERNAL=musl' build/CMakeCache.txt ||
	{ echo "the program the README's command built is not linked with musl"; exit 1; }
