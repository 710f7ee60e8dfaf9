#!/bin/bash
# Builds the download site of the release that the checkout or the
# unpacked source tarball this script stands in holds, and writes it to
# OUT; HOST, if given, is the host the site is published on
# (zirada.example.org by default):
#   dist/site.sh OUT [HOST]
#
#   index.html                                the browser page, as an app
#   manifest.webmanifest, sw.js, *.png        its manifest, worker and icons
#   lib/zirada-V-windows-x86_64.zip           Windows x86-64
#   lib/zirada-V-linux-x86_64.tar.gz          Linux x86-64
#   lib/zirada-V-linux-aarch64.tar.gz         64-bit ARM Linux
#   lib/zirada-V-linux-armhf.tar.gz           32-bit ARM Linux, ARMv6 on
#   lib/zirada_V-1_amd64.deb, _arm64.deb, _armhf.deb   the same for apt
#   lib/zirada-V-src.tar.gz                   the source, from the commit
#   lib/zirada.zip, lib/zirada.tar.gz         the help text's addresses: the
#                                             Windows and Linux x86-64 ones
#   lib/SHA256SUMS                            every file of lib/ by its name
#
# V is the version, the build's project version. Each archive unpacks into
# one folder, zirada-V-SYSTEM/. The builds are made in build-dist/ beside
# the sources. The same commit gives the same bytes, wherever and whenever
# it is built, under any umask, from the checkout or from its source
# tarball: the only time written is SOURCE_DATE_EPOCH, which is the
# commit's unless set (the source tarball holds it in dist/timestamp), and
# the packages hold no owner, no umask and no build folder. It downloads
# and installs nothing.
set -euo pipefail
export LC_ALL=C TZ=UTC

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
	echo "usage: dist/site.sh OUT [HOST]" >&2
	exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$1"
# Without HOST, the build's default: a host given before is forgotten.
site=(-UZIRADA_SITE)
[ $# -lt 2 ] || site=("-DZIRADA_SITE=$2")
# The source tarball, unpacked, lists its files and holds its time; a
# checkout has git tell them.
if [ -f "$root/dist/timestamp" ] && [ -f "$root/dist/files" ]; then
	checkout=""
else
	checkout=1
fi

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
[ -z "$checkout" ] || need git git
need readelf binutils
need mandoc mandoc
need dpkg-deb dpkg
need node nodejs
need rsvg-convert librsvg2-bin
[ -f "/usr/lib/$(gcc -dumpmachine 2>/dev/null)/libc.a" ] ||
	missing+=("a static C library (Debian package libc6-dev)")
# The Linux programs are linked with musl, whose start-up is a fraction of
# glibc's; a release never falls back to glibc unseen.
musl() {
	[ -f "/usr/lib/$1/musl-gcc.specs" ] || missing+=("musl for $1 (Debian package $2)")
}
musl x86_64-linux-musl musl-dev
musl aarch64-linux-musl musl-dev:arm64
musl arm-linux-musleabi musl-dev:armel
if [ ${#missing[@]} -gt 0 ]; then
	printf 'dist/site.sh: missing %s\n' "${missing[@]}" >&2
	exit 1
fi
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
	:
elif [ -z "$checkout" ]; then
	SOURCE_DATE_EPOCH="$(cat "$root/dist/timestamp")"
elif [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
	SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct)"
else
	echo "dist/site.sh: $root is neither a git checkout nor an unpacked source tarball (dist/timestamp, dist/files), and SOURCE_DATE_EPOCH is not set" >&2
	exit 1
fi
case "$SOURCE_DATE_EPOCH" in
'' | *[!0-9]*)
	echo "dist/site.sh: SOURCE_DATE_EPOCH is not a number of seconds: $SOURCE_DATE_EPOCH" >&2
	exit 1
	;;
esac
export SOURCE_DATE_EPOCH
# Debian's emcc finds its JavaScript parser there when node is not Debian's.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

builds="$root/build-dist"
stage="$builds/stage"
rm -rf "$stage"
mkdir -p "$stage/site/lib"
lib="$stage/site/lib"

# One build of the program, installed stripped into $stage/$1.
program() {
	local name="$1"
	shift
	# The link's map tells what it took from elsewhere (below).
	cmake -S "$root" -B "$builds/$name" -DCMAKE_BUILD_TYPE=Release \
		-DBUILD_TESTING=OFF -DZIRADA_REPRODUCIBLE=ON "${site[@]}" \
		-DCMAKE_EXE_LINKER_FLAGS=-Wl,-Map=zirada.map "$@" >/dev/null
	cmake --build "$builds/$name" -j "$(nproc)" >/dev/null
	cmake --install "$builds/$name" --prefix "$stage/$name" --strip >/dev/null
}

program linux -DZIRADA_STATIC=ON -DZIRADA_LIBC=musl
program aarch64 -DZIRADA_STATIC=ON -DZIRADA_LIBC=musl \
	--toolchain "$root/cmake/aarch64-linux-gnu.cmake"
program armhf -DZIRADA_STATIC=ON -DZIRADA_LIBC=musl \
	--toolchain "$root/cmake/arm-linux-gnueabi.cmake"
program windows --toolchain "$root/cmake/mingw-w64.cmake"
emcmake cmake -S "$root" -B "$builds/web" -DZIRADA_REPRODUCIBLE=ON "${site[@]}" >/dev/null
cmake --build "$builds/web" >/dev/null
page="$builds/web/zirada.html"
# The version, as the build has it from CMakeLists.txt's project().
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$builds/linux/CMakeCache.txt")"
[ -n "$version" ] || { echo "dist/site.sh: the build gives no version" >&2; exit 1; }
# And the host, as the help text names it.
host="$(sed -n 's/^ZIRADA_SITE:STRING=//p' "$builds/linux/CMakeCache.txt")"

# Each Linux program must start on any kernel of its machine. Stripped as
# Debian strips its programs: without the compilers' names either.
for build in linux:X86-64 aarch64:AArch64 armhf:ARM; do
	name="${build%%:*}"
	"$(sed -n 's/^CMAKE_OBJCOPY:FILEPATH=//p' "$builds/$name/CMakeCache.txt")" \
		--remove-section=.comment "$stage/$name/bin/zirada"
	sh "$root/tests/static.sh" "$stage/$name/bin/zirada" "${build#*:}" >/dev/null
done

# The code from elsewhere in each program, found from its link: ld's map
# lists each archive it took a member from and each object it loaded,
# and dpkg the Debian package that holds each file. One line a file:
# the part it belongs to, the package and its version, the file.
parts() {
	local file package about
	sed -n -e 's/^\(\/[^ (]*\.a\)(.*/\1/p' -e 's/^LOAD \(\/[^ ]*\.o\)$/\1/p' \
		"$builds/$1/zirada.map" | xargs -r realpath -e | sort -u |
		while read -r file; do
			package="$(dpkg -S "$file" | sed -n '1s/: .*//p')"
			[ -n "$package" ] || { echo "dist/site.sh: $file is in no Debian package" >&2; exit 1; }
			about="$(part "${package%%:*}" "$file")" || exit 1
			printf '%s\t%s\t%s\t%s\n' "$about" "$package" \
				"$(dpkg-query -W -f '${Version}' "$package")" "$file"
		done
}
# What a package's file is: a name, its licence, and whether the licence
# asks for its notice (the package's copyright file) to go with it. A
# package not named here stops the release: no code ships unlisted.
part() {
	case "$1:$2" in
	musl-dev:*) echo "musl, the C library|MIT|notice" ;;
	mingw-w64-*-dev:*/libpthread.a | mingw-w64-*-dev:*/libwinpthread*.a)
		echo "winpthreads, mingw-w64's POSIX threads|MIT|notice" ;;
	mingw-w64-*-dev:*) echo "the mingw-w64 runtime|ZPL-2.1, and the licences of its parts|notice" ;;
	libstdc++-*-dev*:* | g++-mingw-w64-*:*)
		echo "GCC, its C++ library (libstdc++)|GPL-3.0-or-later WITH GCC-exception-3.1, which asks for no notice in a program built with it|" ;;
	libgcc-*-dev*:* | gcc-mingw-w64-*:*)
		echo "GCC, its runtime library (libgcc)|GPL-3.0-or-later WITH GCC-exception-3.1, which asks for no notice in a program built with it|" ;;
	*)
		echo "dist/site.sh: the program is linked with $2, of $1, which part() does not know" >&2
		exit 1
		;;
	esac
}
# The upstream version of a Debian package's version.
upstream() {
	sed 's/^[0-9]*://; s/-[^-]*$//' <<<"$1"
}
# The parts of a program, one block each, then the notices they ask for.
notices() {
	local what="$1" name="$2" parts="$builds/$1/parts"
	parts "$what" >"$parts"
	printf 'Code from elsewhere in zirada %s %s\n\n' "$version" "$3"
	printf 'The program, %s, is zirada'"'"'s own code (LICENSE) linked with code from\n' "$name"
	printf 'these, as its build linked them:\n\n'
	cut -f1,2,3 "$parts" | sort -u | while IFS=$'\t' read -r about package pversion; do
		IFS='|' read -r title licence _ <<<"$about"
		printf -- '- %s %s: %s.\n  From the Debian package %s %s: %s\n' \
			"${title%%,*}" "$(upstream "$pversion")${title#"${title%%,*}"}" "$licence" \
			"${package%%:*}" "$pversion" \
			"$(awk -F'\t' -v p="$package" -v a="$about" '$1 == a && $2 == p { printf "%s%s", s, $4; s = ", " }' "$parts")"
	done
	printf '\nThe page, zirada.html:\n\n'
	cat "$builds/web/notices.txt"
	cut -f1,2,3 "$parts" | grep '|notice	' | cut -f2,3 | sort -u |
		while IFS=$'\t' read -r package pversion; do
			printf '\n\n======== %s %s: the notices of its Debian package, /usr/share/doc/%s/copyright\n\n' \
				"${package%%:*}" "$pversion" "${package%%:*}"
			cat "/usr/share/doc/${package%%:*}/copyright"
		done
}

# Modes that do not follow the umask, and the commit's time.
normalize() {
	chmod -R u+rw,go-w,a+rX "$1"
	find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}
# Sorted entries, owned by root, of the commit's time.
tarball() {
	tar -C "$1" --sort=name --format=gnu --owner=0 --group=0 \
		--numeric-owner --mtime="@$SOURCE_DATE_EPOCH" -cf - "$2" |
		gzip -9n
}

# A Linux archive: one folder with the program and its manual page where
# a PATH entry's man finds it, and the documents on top.
archive() {
	local from="$stage/$1" top="zirada-$version-linux-$2"
	local dir="$stage/archive/$top"
	mkdir -p "$dir/share/man/man1"
	cp -R "$from/bin" "$dir/"
	cp "$from/share/man/man1/zirada.1" "$dir/share/man/man1/"
	cp "$from/share/doc/zirada/"* "$page" "$dir/"
	notices "$1" bin/zirada "$3" >"$dir/THIRD-PARTY-NOTICES"
	normalize "$dir"
	tarball "$stage/archive" "$top" >"$lib/$top.tar.gz"
}
archive linux x86_64 "for Linux x86-64"
archive aarch64 aarch64 "for 64-bit ARM Linux"
archive armhf armhf "for 32-bit ARM Linux"

# The Windows archive: one folder's files side by side, the texts with
# Windows' line ends and the manual page as text. zip writes local times,
# which TZ=UTC makes the same everywhere; -X leaves out owners.
top="zirada-$version-windows-x86_64"
dir="$stage/archive/$top"
mkdir -p "$dir"
cp "$stage/windows/zirada.exe" "$page" "$dir/"
# Notepad before Windows 10 1903 reads a text as UTF-8 only after a
# byte-order mark: a text of more than ASCII gets one.
crlf() {
	if LC_ALL=C grep -q '[^ -~	]' "$1"; then
		printf '\357\273\277' >"$dir/$2"
	else
		: >"$dir/$2"
	fi
	sed 's/$/\r/' "$1" >>"$dir/$2"
}
crlf "$stage/windows/README.txt" README.txt
crlf "$stage/windows/LICENSE" LICENSE.txt
crlf "$stage/windows/CHANGELOG.md" CHANGELOG.txt
notices windows zirada.exe "for Windows x86-64" >"$stage/notices.txt"
crlf "$stage/notices.txt" THIRD-PARTY-NOTICES.txt
# Its bold and underlining are overstrikes, which a text editor shows.
mandoc -T utf8 -O width=78 "$builds/windows/zirada.1" |
	LC_ALL=C.UTF-8 sed 's/.\x08//g' >"$stage/zirada.txt"
crlf "$stage/zirada.txt" zirada.txt
normalize "$dir"
(cd "$stage/archive" && zip -q -X -9 -r "$lib/$top.zip" "$top")

# A Debian package of the same program: the files where Debian puts them,
# with the copyright in Debian's machine-readable form.
copyright() {
	local holder parts="$builds/$1/parts"
	holder="$(sed -n 's/^Copyright (c) //p' "$root/LICENSE")"
	cat <<-EOF
		Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
		Upstream-Name: zirada
		Source: https://$host/lib/zirada-$version-src.tar.gz

		Files: *
		Copyright: $holder
		License: Expat
	EOF
	# Then a paragraph for each part from elsewhere, named by the files
	# the build took it from.
	cut -f1,2,3 "$parts" | sort -u | while IFS=$'\t' read -r about package pversion; do
		IFS='|' read -r title licence _ <<<"$about"
		printf '\nFiles: %s\n' "$(awk -F'\t' -v p="$package" -v a="$about" \
			'$1 == a && $2 == p { printf "%s%s", s, substr($4, 2); s = " " }' "$parts")"
		case "$title" in
		musl*) printf 'Copyright: 2005-2020 Rich Felker, et al.\nLicense: Expat\n' ;;
		GCC*) printf 'Copyright: Free Software Foundation, Inc.\nLicense: GPL-3+ with GCC-exception-3.1\n' ;;
		esac
		printf 'Comment: %s %s (Debian package %s %s), linked statically\n into usr/bin/zirada.\n' \
			"${title%%,*}" "$(upstream "$pversion")${title#"${title%%,*}"}" "${package%%:*}" "$pversion"
	done
	# The page's.
	printf '\nFiles: %s\n' "$(sed -n 's/^\/\([^(]*\)(.*/\1/p' "$builds/web/web/linked.txt" | sort -u | tr '\n' ' ' | sed 's/ $//')"
	cat <<-EOF
		Copyright: 2010-2022 The Emscripten Authors
		 2005-2020 Rich Felker, et al.
		License: Expat
		Comment: Emscripten's runtime and libraries (its C library from musl, its
		 allocator), built into usr/share/zirada/zirada.html by Emscripten
		 $(sed -n 's/.*compiled with Emscripten \([^ ,]*\),.*/\1/p' "$builds/web/notices.txt"); LLVM's among them
		 (compiler_rt, libc++, libc++abi) are under Apache-2.0 with
		 LLVM-exception, which asks for no notice in a compiled program.

		License: Expat
	EOF
	# The licence's text after its copyright line, as a field's lines.
	sed '1,/^Copyright/d' "$root/LICENSE" | sed '1{/^$/d}; s/^$/./; s/^/ /'
	cat <<-EOF

		License: GPL-3+ with GCC-exception-3.1
		 GCC's runtime library is free software under the GNU General Public
		 License, version 3 or any later version, with the GCC Runtime Library
		 Exception, version 3.1, which allows a program built with GCC to carry
		 it under terms of its own, with no notice.
		 .
		 On Debian systems, the complete text of the GNU General Public License
		 version 3 can be found in /usr/share/common-licenses/GPL-3.
	EOF
}
changelog() {
	cat <<-EOF
		zirada ($version-1) unstable; urgency=medium

		  * zirada $version: see changelog.gz for what it brings.

		 -- zirada developers <release@$host>  $(date -R -d "@$SOURCE_DATE_EPOCH")
	EOF
}
deb() {
	local from="$stage/$1" arch="$2" dir="$stage/deb/$2"
	local doc="$dir/usr/share/doc/zirada"
	mkdir -p "$dir/DEBIAN" "$dir/usr/bin" "$dir/usr/share/man/man1" "$doc" \
		"$dir/usr/share/lintian/overrides" "$dir/usr/share/zirada" \
		"$dir/usr/share/applications"
	cp "$from/bin/zirada" "$dir/usr/bin/"
	gzip -9n <"$from/share/man/man1/zirada.1" >"$dir/usr/share/man/man1/zirada.1.gz"
	copyright "$1" >"$doc/copyright"
	gzip -9n <"$from/share/doc/zirada/CHANGELOG.md" >"$doc/changelog.gz"
	changelog | gzip -9n >"$doc/changelog.Debian.gz"
	cp "$builds/$1/README.deb.md" "$doc/README.md"
	# The page where systems keep a program's data, which a dpkg told to
	# leave out /usr/share/doc still installs; the menu opens it.
	cp "$page" "$dir/usr/share/zirada/"
	cp "$root/dist/zirada.desktop" "$dir/usr/share/applications/"
	cp "$root/dist/lintian-overrides" "$dir/usr/share/lintian/overrides/zirada"
	local size
	size="$(find "$dir/usr" -type f -printf '%s\n' |
		awk '{ k += int(($1 + 1023) / 1024) } END { print k }')"
	cat >"$dir/DEBIAN/control" <<-EOF
		Package: zirada
		Version: $version-1
		Architecture: $arch
		Maintainer: zirada developers <release@$host>
		Installed-Size: $size
		Section: utils
		Priority: optional
		Recommends: xdg-utils
		Homepage: https://$host/
		Description: change the internal name of TI-83 and TI-83 Plus program files
		 zirada writes a copy of a TI-83 or TI-83 Plus variable file, such as
		 a .8xp or .83p program, that carries a new internal name, the 8-byte
		 name that the calculator shows, and the 16-bit checksum that
		 calculators and link software check. Every other byte is copied
		 unchanged.
		 .
		 The package also holds /usr/share/zirada/zirada.html, the same
		 program as a web page that works offline in any browser, and a menu
		 entry that opens it.
	EOF
	(cd "$dir" && find usr -type f | sort | xargs md5sum) >"$dir/DEBIAN/md5sums"
	normalize "$dir"
	dpkg-deb --root-owner-group -Zxz -z9 --threads-max=1 \
		--build "$dir" "$lib/zirada_${version}-1_$arch.deb" >/dev/null
}
deb linux amd64
deb aarch64 arm64
deb armhf armhf

# The source of the release, as the commit holds it, with its list of
# files and its time, so that it builds the same site again without git.
src="$stage/source/zirada-$version"
mkdir -p "$src"
if [ -n "$checkout" ]; then
	git -C "$root" archive --format=tar HEAD | tar -C "$src" -xf -
	(cd "$src" && find . ! -type d -printf '%P\n' | sort) >"$stage/files"
else
	tr '\n' '\0' <"$root/dist/files" | (cd "$root" && xargs -0 cp --parents -P -t "$src")
	cp "$root/dist/files" "$stage/files"
fi
grep -vx 'dist/files\|dist/timestamp' "$stage/files" |
	cat - <(printf '%s\n' dist/files dist/timestamp) | sort >"$src/dist/files"
echo "$SOURCE_DATE_EPOCH" >"$src/dist/timestamp"
normalize "$src"
tarball "$stage/source" "zirada-$version" >"$lib/zirada-$version-src.tar.gz"

# The addresses that the help text names.
cp "$lib/zirada-$version-windows-x86_64.zip" "$lib/zirada.zip"
cp "$lib/zirada-$version-linux-x86_64.tar.gz" "$lib/zirada.tar.gz"

node "$root/web/build/app.mjs" "$page" "$stage/site"
(cd "$lib" && sha256sum -- * >SHA256SUMS)
normalize "$stage/site"

# Only now is OUT written: its own files replaced, nothing else touched,
# its folders readable by a web server whatever the umask.
mkdir -p "$out/lib"
chmod 755 "$out" "$out/lib"
find "$stage/site" -maxdepth 1 -type f -exec cp -p -t "$out/" {} +
cp -p "$lib/"* "$out/lib/"
echo "dist/site.sh: the site of zirada $version is in $out"
