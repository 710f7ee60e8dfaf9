#!/bin/bash
# The browser page, built with Emscripten as the README's build does it.
. "$(dirname "$0")/common.sh"

echo "== the browser page, built with Emscripten"
emcmake cmake -B build-web && cmake --build build-web
echo "page: $(wc -c <build-web/zirada.html) bytes, one file"
