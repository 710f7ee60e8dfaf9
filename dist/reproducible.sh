#!/bin/bash
# Builds the site twice, from two clones of this checkout's commit in
# folders apart (their paths with spaces), at different times, under
# different umasks and time zones, and checks that both sites are the same
# bytes with the same modes.
#   dist/reproducible.sh [OUT]
# OUT, if given, receives the second site, the one built under umask 077.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

build() {
	local dir="$work/$1"
	git clone -q "$root" "$dir/zirada clone"
	(
		umask "$2"
		export TZ="$3"
		"$dir/zirada clone/dist/site.sh" "$dir/site"
	)
}
build "first one" 022 UTC
sleep 2
build "second, elsewhere" 077 Pacific/Kiritimati

first="$work/first one/site"
second="$work/second, elsewhere/site"
modes() {
	(cd "$1" && find . -printf '%M %P\n' | sort)
}
if ! diff -r "$first" "$second" || ! diff <(modes "$first") <(modes "$second"); then
	echo "dist/reproducible.sh: the two sites differ" >&2
	exit 1
fi
(cd "$first/lib" && sha256sum -c --quiet SHA256SUMS)
echo "dist/reproducible.sh: both builds gave the same bytes:"
(cd "$first" && find . -type f -printf '%P %s\n' | sort |
	awk '{ printf "%-36s %8d\n", $1, $2 }')
if [ $# -gt 0 ]; then
	mkdir -p "$1"
	cp -pR "$second/." "$1"
fi
