#!/bin/sh
# A statically linked program has no program interpreter and names no
# shared library: it starts on any Linux kernel of its architecture.
#   static.sh path/to/zirada
headers="$(readelf --program-headers --dynamic "$1")" || exit 1
if printf '%s\n' "$headers" | grep -E 'INTERP|\(NEEDED\)'; then
	echo "$1 is not linked statically"
	exit 1
fi
echo "$1: no interpreter, no shared library"
