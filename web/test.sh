#!/bin/sh
# Builds the page with Emscripten and runs its tests in a headless browser,
# comparing it with the console program given: in Chromium, all of them
# (and the main paths again, as they run in Firefox too); in Firefox,
# the main paths. Exits 77, which CTest shows as skipped, where a tool is
# missing. SITE is the download site's host the program was built with.
#   web/test.sh BUILD-DIR path/to/zirada [chromium|firefox [SITE]]
set -eu
web="$(cd "$(dirname "$0")" && pwd)"
build="$1"
export ZIRADA="$2"
engine="${3:-chromium}"
site="${4:-zirada.example.org}"

skip() {
	echo "SKIPPED: $*"
	exit 77
}
command -v emcmake >/dev/null || skip "no emcmake (Debian: emscripten)"
command -v node >/dev/null || skip "no node"
case "$engine" in
chromium)
	command -v "${CHROMIUM:-chromium}" >/dev/null ||
		skip "no chromium (Debian: chromium)"
	# The tests, not their support beside them in test/support/.
	set -- "$web"/test/*.test.mjs
	;;
firefox)
	command -v "${FIREFOX:-firefox-esr}" >/dev/null ||
		skip "no firefox-esr (Debian: firefox-esr)"
	set -- "$web/test/engines.test.mjs"
	;;
*)
	echo "no engine $engine: chromium or firefox" >&2
	exit 2
	;;
esac
for package in playwright-core puppeteer-core axe-core; do
	[ -d "$web/node_modules/$package" ] ||
		skip "no $package in web/node_modules: run npm ci in web/ first"
done

# Debian's emcc finds its JavaScript parser there when node is not Debian's.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# Each engine's test builds the same page: one at a time.
flock "$build.lock" sh -c 'emcmake cmake -S "$1" -B "$2" -DZIRADA_SITE="$3" >/dev/null &&
	cmake --build "$2"' sh "$web/.." "$build" "$site"
export ZIRADA_PAGE="$build/zirada.html"
export ZIRADA_SCREENSHOT="$build/zirada.png"
export ZIRADA_ENGINE="$engine"
node --test "$@"
