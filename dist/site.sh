#!/bin/bash
# Builds the download site that the help text names, from the checkout this
# script stands in, and writes it to OUT:
#   dist/site.sh OUT
#
#   index.html                  the browser page
#   lib/zirada.zip              Windows x86-64: zirada.exe, the page, README, licence
#   lib/zirada.tar.gz           Linux x86-64: bin/, share/man/, share/doc/zirada/
#   lib/zirada-aarch64.tar.gz   the same for 64-bit ARM Linux
#   lib/zirada-armhf.tar.gz     the same for 32-bit ARM Linux
#   SHA256SUMS                  their checksums, for sha256sum -c
#
# The builds are made in build-dist/ beside the sources. The same commit
# gives the same bytes, wherever and whenever it is built: the only time
# written is the commit's, and the archives hold no owner, no umask and no
# build folder. It downloads and installs nothing.
set -euo pipefail
export LC_ALL=C TZ=UTC

if [ $# -ne 1 ]; then
	echo "usage: dist/site.sh OUT" >&2
	exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$1"

# Every tool, before anything is written.
missing=()
need() {
	command -v "$1" >/dev/null || missing+=("$1 (Debian package $2)")
}
need cmake cmake
need g++ g++
need x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64
need aarch64-linux-gnu-g++ g++-aarch64-linux-gnu
need arm-linux-gnueabi-g++ g++-arm-linux-gnueabi
need emcmake emscripten
need zip zip
need git git
need readelf binutils
[ -f "/usr/lib/$(gcc -dumpmachine 2>/dev/null)/libc.a" ] ||
	missing+=("a static C library (Debian package libc6-dev)")
if [ ${#missing[@]} -gt 0 ]; then
	printf 'dist/site.sh: missing %s\n' "${missing[@]}" >&2
	exit 1
fi
SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct)" || {
	echo "dist/site.sh: $root is not a git checkout" >&2
	exit 1
}
export SOURCE_DATE_EPOCH
# Debian's emcc finds its JavaScript parser there when node is not Debian's.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

builds="$root/build-dist"
stage="$builds/stage"
rm -rf "$stage"
mkdir -p "$stage/site/lib"

# One build of the program, installed stripped into $stage/$1.
program() {
	local name="$1"
	shift
	cmake -S "$root" -B "$builds/$name" -DCMAKE_BUILD_TYPE=Release \
		-DBUILD_TESTING=OFF -DZIRADA_REPRODUCIBLE=ON "$@" >/dev/null
	cmake --build "$builds/$name" -j "$(nproc)" >/dev/null
	cmake --install "$builds/$name" --prefix "$stage/$name" --strip >/dev/null
}

program linux -DZIRADA_STATIC=ON
program aarch64 -DZIRADA_STATIC=ON \
	--toolchain "$root/cmake/aarch64-linux-gnu.cmake"
program armhf -DZIRADA_STATIC=ON \
	--toolchain "$root/cmake/arm-linux-gnueabi.cmake"
program windows --toolchain "$root/cmake/mingw-w64.cmake"
emcmake cmake -S "$root" -B "$builds/web" -DZIRADA_REPRODUCIBLE=ON >/dev/null
cmake --build "$builds/web" >/dev/null
page="$builds/web/zirada.html"

# Each Linux program must start on any kernel of its machine.
for build in linux:X86-64 aarch64:AArch64 armhf:ARM; do
	sh "$root/tests/static.sh" "$stage/${build%%:*}/bin/zirada" \
		"${build#*:}" >/dev/null
done

# Modes that do not follow the umask, and the commit's time.
normalize() {
	chmod -R u+rw,go-w,a+rX "$1"
	find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# A Linux package: the installation with the page among its documents.
tarball() {
	cp "$page" "$stage/$1/share/doc/zirada/zirada.html"
	normalize "$stage/$1"
	tar -C "$stage/$1" --sort=name --format=gnu --owner=0 --group=0 \
		--numeric-owner --mtime="@$SOURCE_DATE_EPOCH" -cf - bin share |
		gzip -9n >"$stage/site/lib/$2"
}
tarball linux zirada.tar.gz
tarball aarch64 zirada-aarch64.tar.gz
tarball armhf zirada-armhf.tar.gz

# The Windows package: one folder's files, side by side. zip writes local
# times, which TZ=UTC makes the same everywhere; -X leaves out owners.
cp "$page" "$stage/windows/zirada.html"
normalize "$stage/windows"
(cd "$stage/windows" &&
	zip -q -X -9 "$stage/site/lib/zirada.zip" LICENSE README.md zirada.exe \
		zirada.html)

cp "$page" "$stage/site/index.html"
(cd "$stage/site" &&
	sha256sum index.html lib/zirada.zip lib/zirada.tar.gz \
		lib/zirada-aarch64.tar.gz lib/zirada-armhf.tar.gz >SHA256SUMS)
normalize "$stage/site"

# Only now is OUT written: its own files replaced, nothing else touched.
mkdir -p "$out/lib"
for file in index.html SHA256SUMS lib/zirada.zip lib/zirada.tar.gz \
	lib/zirada-aarch64.tar.gz lib/zirada-armhf.tar.gz; do
	cp -p "$stage/site/$file" "$out/$file"
done
echo "dist/site.sh: the site is in $out"
