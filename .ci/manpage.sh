#!/bin/bash
# The manual page, linted by mandoc and groff.
. "$(dirname "$0")/common.sh"

echo "== the manual page"
mandoc -T lint -W warning man/zirada.1
test -z "$(groff -man -ww -z man/zirada.1 2>&1)"
echo "manual page: no warnings"
