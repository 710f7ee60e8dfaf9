#!/bin/sh
# Builds the page with Emscripten and runs its tests in headless Chromium,
# comparing it with the console program given. Exits 77, which CTest shows
# as skipped, where a tool is missing.
#   web/test.sh BUILD-DIR path/to/zirada
set -eu
web="$(cd "$(dirname "$0")" && pwd)"
build="$1"
export ZIRADA="$2"

skip() {
	echo "SKIPPED: $*"
	exit 77
}
command -v emcmake >/dev/null || skip "no emcmake (Debian: emscripten)"
command -v node >/dev/null || skip "no node"
command -v "${CHROMIUM:-chromium}" >/dev/null || skip "no chromium (Debian: chromium)"
[ -d "$web/node_modules/playwright-core" ] || skip "run npm ci in web/ first"

# Debian's emcc finds its JavaScript parser there when node is not Debian's.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
emcmake cmake -S "$web/.." -B "$build" >/dev/null
cmake --build "$build"
export ZIRADA_PAGE="$build/zirada.html"
export ZIRADA_SCREENSHOT="$build/zirada.png"
node --test "$web/test/"
