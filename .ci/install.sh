#!/bin/bash
# cmake --install of the README's build, into a temporary prefix.
. "$(dirname "$0")/common.sh"

echo "== installation"
# The README's build, made here if the tests' stage has not made it.
cmake -B build && cmake --build build -j
prefix="$TMPDIR/installation"
cmake --install build --prefix "$prefix"
test -x "$prefix/bin/zirada" && test -f "$prefix/share/man/man1/zirada.1"
echo "installation: as it should be"
