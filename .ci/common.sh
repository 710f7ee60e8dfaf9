# Sourced by every stage of CI (.ci/*.sh), so that each runs alone as it
# runs in .ci/run: from the checkout's top, its temporary files in one
# folder it removes, the sample files and Emscripten's parser found.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

export TMPDIR
TMPDIR="$(mktemp -d)"
trap 'rm -rf "$TMPDIR"' EXIT

# Debian's emcc finds its JavaScript parser there when node is not Debian's.
export NODE_PATH=/usr/share/nodejs

# The sample files lie beside the clone in CI; elsewhere the test that
# reads them is reported as skipped.
use_samples() {
	if [ -d ../shared/samples ]; then
		ZIRADA_SAMPLES="$(cd ../shared/samples && pwd)"
		export ZIRADA_SAMPLES
	else
		echo "no ../shared/samples: Interop.Samples will be skipped"
	fi
}

# The browser page's test tools, pinned in web/package-lock.json. Should the
# registry be out of reach, the page's test is reported as skipped.
npm_ci() {
	if ! (cd web && npm ci --no-audit --no-fund); then
		if npm ping >/dev/null 2>&1; then
			exit 1
		fi
		echo "SKIPPED: the npm registry is out of reach, so Web.Page and Web.Firefox will be skipped"
	fi
}
# The same, for a stage run alone on a checkout that has not had it yet.
need_web_modules() {
	[ -d web/node_modules ] || npm_ci
}

# The checkout may belong to another user than root. A global
# configuration of CI's own, which git reads in place of ~/.gitconfig,
# lets git read it there.
git_safe() {
	export GIT_CONFIG_GLOBAL="$TMPDIR/gitconfig"
	printf '[safe]\n\tdirectory = %s\n\tdirectory = %s/.git\n' "$PWD" "$PWD" >"$GIT_CONFIG_GLOBAL"
}

# g++ with warnings as errors, linked against the shared glibc, so that
# memcheck can watch the program's allocations, and the suite passes on
# glibc as on musl. Built again only where it is out of date.
build_werror() {
	cmake -B build-werror -DCMAKE_CXX_FLAGS=-Werror -DZIRADA_STATIC=OFF
	cmake --build build-werror -j
}
