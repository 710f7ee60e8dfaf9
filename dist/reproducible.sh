#!/bin/bash
# Builds the site twice, from two clones of this checkout's commit in
# folders apart (their paths with spaces), at different times, under
# different umasks and time zones, and checks that both sites are the same
# bytes.
#   dist/reproducible.sh [OUT]
# OUT, if given, receives the first site.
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

if ! diff -r "$work/first one/site" "$work/second, elsewhere/site"; then
	echo "dist/reproducible.sh: the two sites differ" >&2
	exit 1
fi
(cd "$work/first one/site" && sha256sum -c --quiet SHA256SUMS)
echo "dist/reproducible.sh: both builds gave the same bytes:"
(cd "$work/first one/site" && find . -type f -printf '%P %s\n' | sort)
if [ $# -gt 0 ]; then
	mkdir -p "$1"
	cp -pR "$work/first one/site/." "$1"
fi
