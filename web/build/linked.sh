#!/bin/sh
# Runs a link, keeping what it prints in FILE: with --trace, the files it
# took code from, for the page's list of the code from elsewhere it holds.
#   sh web/build/linked.sh FILE command...
out="$1"
shift
exec "$@" >"$out"
