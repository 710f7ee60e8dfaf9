#!/bin/sh
# A statically linked program has no program interpreter and names no
# shared library: it starts on any Linux kernel of its architecture,
# which must be the one it is meant for.
#   static.sh path/to/zirada X86-64|AArch64|ARM
machine="$(readelf --file-header "$1" | sed -n 's/^ *Machine: *//p')" || exit 1
case "$machine" in
*"$2") ;;
*)
	echo "$1 is made for $machine, not $2"
	exit 1
	;;
esac
headers="$(readelf --program-headers --dynamic "$1")" || exit 1
if printf '%s\n' "$headers" | grep -E 'INTERP|\(NEEDED\)'; then
	echo "$1 is not linked statically"
	exit 1
fi
echo "$1: $machine, no interpreter, no shared library"
