#!/bin/sh
# Lints the page's scripts against the browsers that the README names (see
# eslint.config.mjs). Exits 77, which CTest shows as skipped, where the
# linter is not installed.
#   web/lint.sh
set -eu
cd "$(dirname "$0")"
skip() {
	echo "SKIPPED: $*"
	exit 77
}
command -v node >/dev/null || skip "no node"
[ -f node_modules/eslint/bin/eslint.js ] ||
	skip "no eslint in web/node_modules: run npm ci in web/ first"
node node_modules/eslint/bin/eslint.js --max-warnings 0
echo "lint: the page's scripts run in the browsers that package.json's browserslist names"
