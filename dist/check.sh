#!/bin/bash
# Checks the site that dist/site.sh wrote to OUT, part by part, where its
# users meet it: the files a web server serves, the checksums in a folder
# of downloads, the version in every name, what each archive and package
# holds, lintian's verdict on the packages, the amd64 package installed
# and removed with apt-get, and each program renaming the example: the
# x86-64 one in an empty root, the ARM ones under qemu-user (the 32-bit one
# on the Pi 1's processor too), zirada.exe under wine, the source's own
# build; then the site served over http to headless Chromium.
#   dist/check.sh OUT
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
site="$(cd "$1" && pwd)"
lib="$site/lib"
work="$(mktemp -d)"
export WINEDEBUG="${WINEDEBUG:--all}"
# A wine of its own unless given one, so as to leave the home folder alone.
ownwine=""
if [ -z "${WINEPREFIX:-}" ]; then
	export WINEPREFIX="$work/wine"
	ownwine=1
fi
apt="apt-get -y -q -o DPkg::Lock::Timeout=600"
installed=""
# What a minimal image's dpkg is told, for the package's install.
nodoc=/etc/dpkg/dpkg.cfg.d/zz-zirada-check-nodoc
# The machine as it was, however the checks end.
cleanup() {
	if [ -n "$installed" ]; then
		$apt purge zirada >/dev/null 2>&1 || true
		rm -f "$nodoc"
	fi
	if [ -n "$ownwine" ]; then
		wineserver -k 2>/dev/null || true
	fi
	rm -rf "$work"
}
trap cleanup EXIT
fail() {
	echo "dist/check.sh: $*" >&2
	exit 1
}

# Readable by a web server, whatever the umask it was built under.
modes="$(find "$site" \( -type d ! -perm 755 \) -o \( ! -type d ! -perm 644 \))"
[ -z "$modes" ] || fail "not 755 for a folder, 644 for a file: $modes"
echo "modes: folders 755, files 644"

# The version, set once in the build; every name but the help text's two
# addresses and the checksums carries it.
v="$(sed -n 's/^project(zirada VERSION \([^ )]*\).*/\1/p' "$root/CMakeLists.txt")"
[ -n "$v" ] || fail "no project version in CMakeLists.txt"
systems=(windows-x86_64 linux-x86_64 linux-aarch64 linux-armhf)
files=(SHA256SUMS zirada.zip zirada.tar.gz "zirada-$v-src.tar.gz"
	"zirada-$v-windows-x86_64.zip" "zirada-$v-linux-x86_64.tar.gz"
	"zirada-$v-linux-aarch64.tar.gz" "zirada-$v-linux-armhf.tar.gz"
	"zirada_$v-1_amd64.deb" "zirada_$v-1_arm64.deb" "zirada_$v-1_armhf.deb")
diff <(ls -A "$lib") <(printf '%s\n' "${files[@]}" | sort) ||
	fail "lib/ does not hold the files of zirada $v"
app=(index.html manifest.webmanifest sw.js icon-192.png icon-512.png maskable-512.png)
diff <(ls -A "$site") <(printf '%s\n' "${app[@]}" lib | sort) || fail "the site holds other files"
grep -q "<footer>" "$site/index.html" &&
	sed -n '/<footer>/,/<\/footer>/p' "$site/index.html" |
	grep -q "zirada $v, free software under the MIT licence" ||
	fail "the page's footer does not give version $v and the licence"
grep -qF "href=\"lib/zirada-$v-src.tar.gz\"" "$site/index.html" ||
	fail "the page does not link to the source"
cmp "$lib/zirada.zip" "$lib/zirada-$v-windows-x86_64.zip"
cmp "$lib/zirada.tar.gz" "$lib/zirada-$v-linux-x86_64.tar.gz"
echo "version: $v in every name, in the page's footer; zirada.zip and zirada.tar.gz are $v's"

# The checksums inside lib/, and in a folder where a browser saved every
# download side by side, or only one of them.
(cd "$lib" && sha256sum -c --quiet SHA256SUMS)
mkdir "$work/downloads" "$work/one"
cp "$lib/"* "$work/downloads/"
(cd "$work/downloads" && sha256sum -c --quiet SHA256SUMS)
cp "$lib/SHA256SUMS" "$lib/zirada_$v-1_arm64.deb" "$work/one/"
(cd "$work/one" && sha256sum -c --quiet --ignore-missing SHA256SUMS)
echo "checksums: sha256sum -c passes in lib/ and in a flat folder of downloads"

# The files an archive holds, against those it should hold: all in one
# folder, which it also names.
members() {
	local top="$1"
	shift
	diff <(sort) <(printf '%s\n' "$top/" "$@" | sed "2,\$s|^|$top/|" | sort)
}
# Each package's zirada.html is the page that the site's app was made of:
# the site's files are what web/build/app.mjs makes of it.
samepage() {
	rm -rf "$work/app"
	node "$root/web/build/app.mjs" "$1" "$work/app"
	for file in "${app[@]}"; do
		cmp "$work/app/$file" "$site/$file" || fail "$1: not the page of the site's $file"
	done
}
linux=(bin/ bin/zirada share/ share/man/ share/man/man1/ share/man/man1/zirada.1
	README.md LICENSE CHANGELOG.md zirada.html THIRD-PARTY-NOTICES)
# Debian's name of a machine.
debarch() {
	case "$1" in
	x86_64) echo amd64 ;;
	aarch64) echo arm64 ;;
	*) echo "$1" ;;
	esac
}
for system in "${systems[@]:1}"; do
	top="zirada-$v-$system"
	tar tzf "$lib/$top.tar.gz" | members "$top" "${linux[@]}" ||
		fail "$top.tar.gz: not one folder $top/ with the program and its documents"
	tar xzf "$lib/$top.tar.gz" -C "$work"
	samepage "$work/$top/zirada.html"
	grep -q "^# zirada" "$work/$top/README.md"
	# The README for this system, its steps first.
	[ "$(grep -m1 '^## ' "$work/$top/README.md")" = "## Getting started on Linux" ] &&
		grep -qF "zirada-$v-$system" "$work/$top/README.md" &&
		grep -qF "zirada_$v-1_$(debarch "${system#linux-}").deb" "$work/$top/README.md" ||
		fail "$top: the README does not start with the steps for $system"
	! grep -q "For contributors\|@PROJECT_VERSION@" "$work/$top/README.md" ||
		fail "$top: not the README for users"
	grep -q "^## $v" "$work/$top/CHANGELOG.md" || fail "$top: no $v in the changelog"
	grep -q "^\.TH ZIRADA 1 .* \"zirada $v\"" "$work/$top/share/man/man1/zirada.1" ||
		fail "$top: the manual page is not $v's"
done
top="zirada-$v-windows-x86_64"
unzip -Z1 "$lib/$top.zip" | members "$top" zirada.exe zirada.html README.txt \
	LICENSE.txt CHANGELOG.txt zirada.txt THIRD-PARTY-NOTICES.txt || fail "$top.zip: not one folder $top/"
unzip -q "$lib/$top.zip" -d "$work"
samepage "$work/$top/zirada.html"
# Texts that every Notepad reads: ASCII, or UTF-8 after a byte-order mark;
# lines that end in CR LF.
for text in "$work/$top/"*.txt; do
	if [ "$(head -c 3 "$text")" = $'\xef\xbb\xbf' ]; then
		iconv -f UTF-8 -t UTF-8 "$text" >/dev/null || fail "$text: not UTF-8"
	else
		! LC_ALL=C grep -q $'[^ -~\t\r]' "$text" || fail "$text: neither ASCII nor marked as UTF-8"
	fi
	! grep -q $'[^\r]$' "$text" || fail "$text: a line that does not end in CR LF"
done
# The program's version information, as Explorer's Details tab shows it.
python3 "$root/dist/versioninfo.py" "$work/$top/zirada.exe" >"$work/versioninfo"
IFS=. read -r major minor patch tweak <<<"$v"
for want in "FILEVERSION=${major:-0}.${minor:-0}.${patch:-0}.${tweak:-0}" \
	"ProductName=zirada" "ProductVersion=$v" "FileVersion=$v" \
	"FileDescription=zirada: changes the internal names of TI-83 and TI-83 Plus program files" \
	"OriginalFilename=zirada.exe" \
	"LegalCopyright=$(sed -n '/^Copyright /p' "$root/LICENSE"). Free software under the MIT licence."; do
	grep -qxF "$want" "$work/versioninfo" || { cat "$work/versioninfo" >&2; fail "zirada.exe's version information lacks $want"; }
done
echo "zirada.exe: version information of zirada $v, its description and licence"
# The README for Windows: plain text, Windows' steps first, no Markdown.
[ "$(tr -d '\r' <"$work/$top/README.txt" | grep -m1 -- '^---')" = "--------------------------" ] &&
	tr -d '\r' <"$work/$top/README.txt" | grep -B1 -m1 -- '^---' | grep -qx "Getting started on Windows" &&
	! grep -q '^#\|`' "$work/$top/README.txt" ||
	fail "$top: README.txt is not the plain text of Windows' steps first"
grep -q "zirada $v" "$work/$top/zirada.txt" && ! grep -q $'\b' "$work/$top/zirada.txt" ||
	fail "$top: zirada.txt is not the manual page of $v as plain text"
top="zirada-$v"
tar tzf "$lib/zirada-$v-src.tar.gz" | grep -v "^$top/" && fail "the source is not in one folder $top/"
tar xzf "$lib/zirada-$v-src.tar.gz" -C "$work"
[ "$(cd "$work/$top" && find . ! -type d -printf '%P\n' | sort)" = "$(cat "$work/$top/dist/files")" ] ||
	fail "the source's dist/files does not list its files"
grep -qx '[0-9]\+' "$work/$top/dist/timestamp" || fail "the source's dist/timestamp is not a time"
echo "archives: each unpacks into one folder named for $v and its system"

# Every tarball as unpacked by root: files 644 (755 for a program or a
# script), folders 755, owned by 0:0, in the order tar --sort=name gives.
for tarball in "$lib/"*.tar.gz; do
	tar tvzf "$tarball" | awk '$1 !~ /^(-rw-r--r--|-rwxr-xr-x|drwxr-xr-x)$/ || $2 != "0/0"' |
		grep . && fail "$(basename "$tarball"): a mode other than 644 or 755, or an owner other than 0"
	mkdir "$work/order"
	tar xzf "$tarball" -C "$work/order"
	diff <(tar tzf "$tarball") \
		<(tar -C "$work/order" --sort=name -cf - "$(ls "$work/order")" | tar tf -) ||
		fail "$(basename "$tarball"): not in tar --sort=name's order"
	rm -rf "$work/order"
done
echo "tarballs: modes 644 and 755, owner and group 0, sorted by name"

# The Debian packages: what they hold and what lintian says of them.
deb=(./ ./usr/ ./usr/bin/ ./usr/bin/zirada ./usr/share/ ./usr/share/doc/
	./usr/share/doc/zirada/ ./usr/share/doc/zirada/README.md
	./usr/share/doc/zirada/changelog.Debian.gz ./usr/share/doc/zirada/changelog.gz
	./usr/share/doc/zirada/copyright ./usr/share/zirada/ ./usr/share/zirada/zirada.html
	./usr/share/applications/ ./usr/share/applications/zirada.desktop
	./usr/share/lintian/ ./usr/share/lintian/overrides/
	./usr/share/lintian/overrides/zirada ./usr/share/man/ ./usr/share/man/man1/
	./usr/share/man/man1/zirada.1.gz)
for arch in amd64 arm64 armhf; do
	package="$lib/zirada_$v-1_$arch.deb"
	[ "$(dpkg-deb -f "$package" Package Version Architecture)" = \
		"$(printf 'Package: zirada\nVersion: %s-1\nArchitecture: %s' "$v" "$arch")" ] ||
		fail "$package: not zirada $v-1 for $arch"
	diff <(dpkg-deb --fsys-tarfile "$package" | tar t | sort) \
		<(printf '%s\n' "${deb[@]}" | sort) || fail "$package: other files"
	dpkg-deb -x "$package" "$work/deb-$arch"
	zcat "$work/deb-$arch/usr/share/doc/zirada/changelog.gz" |
		cmp - "$work/zirada-$v-linux-x86_64/CHANGELOG.md"
	grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
		"$work/deb-$arch/usr/share/doc/zirada/copyright"
	samepage "$work/deb-$arch/usr/share/zirada/zirada.html"
done
# The menu entry that opens the page.
if command -v desktop-file-validate >/dev/null; then
	desktop-file-validate "$work/deb-amd64/usr/share/applications/zirada.desktop" ||
		fail "zirada.desktop: not valid"
	grep -qx "Exec=xdg-open /usr/share/zirada/zirada.html" \
		"$work/deb-amd64/usr/share/applications/zirada.desktop" ||
		fail "zirada.desktop does not open /usr/share/zirada/zirada.html"
	echo "zirada.desktop: valid, opens the page"
else
	echo "SKIPPED: no desktop-file-validate (Debian package desktop-file-utils), so the menu entry is not validated"
fi
if command -v lintian >/dev/null; then
	# No error and no warning. What it overrides, each with the reason
	# beside it, is in dist/lintian-overrides.
	lintian --pedantic "$lib/"*.deb 2>&1 | grep -v "running with root privileges" >"$work/lintian" || true
	[ ! -s "$work/lintian" ] || { cat "$work/lintian" >&2; fail "lintian's findings"; }
	echo "packages: as Debian has them; lintian reports no error and no warning"
else
	echo "SKIPPED: no lintian (Debian package lintian), so the packages are not linted"
fi

# What the rename of the example to WORLD prints, and its last line.
cp "$root/examples/HELLO.8xp" "$work/"
want="Checksum: 0x1f 0x6 1567"
same() {
	tail -n 1 "$work/$1.out" | grep -qx "$want" || fail "$1: not the rename of the example"
	cmp "$work/$1.out" "$work/zirada.out"
	cmp "$work/$1.8xp" "$work/zirada.8xp"
	echo "$1: renames as it should"
}

# The x86-64 program in a root that holds nothing else: no C library, no
# loader.
linux64="$work/zirada-$v-linux-x86_64"
if [ "$(id -u)" = 0 ]; then
	cp "$work/HELLO.8xp" "$linux64/"
	chroot "$linux64" /bin/zirada /HELLO.8xp /WORLD.8xp WORLD >"$work/zirada.out"
	mv "$linux64/WORLD.8xp" "$work/zirada.8xp"
	rm "$linux64/HELLO.8xp"
	echo "the x86-64 program: runs in an empty root"
else
	echo "SKIPPED: not root, so the x86-64 program is not tried in an empty root"
	"$linux64/bin/zirada" "$work/HELLO.8xp" "$work/zirada.8xp" WORLD >"$work/zirada.out"
fi
same zirada
# Without arguments it prints the help text, and exits with status 1.
help="$("$linux64/bin/zirada")" && fail "the help text with status 0"
[[ "${help%%$'\n'*}" == "zirada v$v "* ]] ||
	fail "the help text's first line does not give version $v"
# The host the help text names, in every package's fields.
host="$(printf '%s\n' "$help" | sed -n 's|/lib/zirada\.zip for dos, and$||p')"
[ "$(printf '%s\n' "$help" | tail -n 2)" = "$(printf '%s/lib/zirada.zip for dos, and\n%s/lib/zirada.tar.gz for linux' "$host" "$host")" ] ||
	fail "the help text does not end with the two addresses"
for arch in amd64 arm64 armhf; do
	[ "$(dpkg-deb -f "$lib/zirada_$v-1_$arch.deb" Homepage Maintainer)" = \
		"$(printf 'Homepage: https://%s/\nMaintainer: zirada developers <release@%s>' "$host" "$host")" ] &&
		grep -qx "Source: https://$host/lib/zirada-$v-src.tar.gz" \
			"$work/deb-$arch/usr/share/doc/zirada/copyright" ||
		fail "zirada_$v-1_$arch.deb does not name $host, the help text's host"
done
echo "the site's host: $host, in the help text and in every package"
# Each ARM program from its archive and from its package under qemu-user,
# and the 32-bit one on every Pi's processor: the Pi 1 and Zero's (ARMv6),
# the Pi 2's (ARMv7), and the emulator's newest, as on a Pi 3 to 5 (ARMv8).
emulate() {
	local name="$1" program="$2"
	shift 2
	"$@" "$work/$program" "$work/HELLO.8xp" "$work/$name.8xp" WORLD >"$work/$name.out"
	same "$name"
}
for from in "zirada-$v-linux-aarch64/bin/zirada:tar.gz" deb-arm64/usr/bin/zirada:deb; do
	emulate "aarch64.${from#*:}" "${from%%:*}" qemu-aarch64-static
done
for from in "zirada-$v-linux-armhf/bin/zirada:tar.gz" deb-armhf/usr/bin/zirada:deb; do
	for cpu in arm1176 cortex-a7 max; do
		emulate "armhf.${from#*:}.$cpu" "${from%%:*}" qemu-arm-static -cpu "$cpu"
	done
done
emulate x86_64.deb deb-amd64/usr/bin/zirada
(cd "$work" && wine "zirada-$v-windows-x86_64/zirada.exe" HELLO.8xp zirada.exe.8xp WORLD |
	tr -d '\r' >zirada.exe.out)
same zirada.exe

# The source tarball builds the program, with nothing but itself.
cmake -S "$work/zirada-$v" -B "$work/source-build" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$work/source-build" -j "$(nproc)" >/dev/null
"$work/source-build/zirada" "$work/HELLO.8xp" "$work/source.8xp" WORLD >"$work/source.out"
same source

# The source tarball, unpacked, builds the same site without git: its time
# from dist/timestamp, its files from dist/files.
mkdir "$work/nogit"
printf '#!/bin/sh\necho "git: not for the source tarball" >&2\nexit 1\n' >"$work/nogit/git"
chmod 755 "$work/nogit/git"
tar xzf "$lib/zirada-$v-src.tar.gz" -C "$work/nogit"
(unset SOURCE_DATE_EPOCH && PATH="$work/nogit:$PATH" \
	"$work/nogit/zirada-$v/dist/site.sh" "$work/resite" "$host" >/dev/null)
diff -r "$site" "$work/resite" >&2 || fail "the source tarball builds another site"
diff <(cd "$site" && find . -printf '%M %P\n' | sort) \
	<(cd "$work/resite" && find . -printf '%M %P\n' | sort) >&2 ||
	fail "the source tarball's site has other modes"
echo "the source tarball: builds the same site, byte for byte, without git"

# The notices of the code from elsewhere, in every archive and package and
# in the page, against what the links of that same build took: each file
# named in a program's map (ld -Map) or the page's (--trace), with the
# version of the Debian package that holds it.
builds="$work/nogit/zirada-$v/build-dist"
linkedfiles() {
	sed -n -e 's/^\(\/[^ (]*\.a\)(.*/\1/p' -e 's/^LOAD \(\/[^ ]*\.o\)$/\1/p' "$1" |
		xargs -r realpath -e | sort -u
}
# Each file a program's link took from elsewhere, and its package's
# version, in the program's notices; the page's notices after them.
noticed() {
	local notices="$1" map="$2" file package
	[ -s "$map" ] || fail "no link map $map"
	linkedfiles "$map" >"$work/linked"
	[ -s "$work/linked" ] || fail "$map: nothing from elsewhere"
	while read -r file; do
		package="$(dpkg -S "$file" | sed -n '1s/: .*//p')"
		grep -q "^  From the Debian package ${package%%:*} $(dpkg-query -W -f '${Version}' "$package"): .*$file" "$notices" ||
			fail "$notices does not name $file, of ${package%%:*} $(dpkg-query -W -f '${Version}' "$package"), which the program is linked with"
	done <"$work/linked"
	grep -qF "$(head -n 1 "$builds/web/notices.txt")" "$notices" || fail "$notices: not the page's notices"
}
for build in linux:x86_64:x86_64-linux-musl aarch64:aarch64:aarch64-linux-musl armhf:armhf:arm-linux-musleabi; do
	IFS=: read -r name system triplet <<<"$build"
	notices="$work/zirada-$v-linux-$system/THIRD-PARTY-NOTICES"
	noticed "$notices" "$builds/$name/zirada.map"
	musl="$(dpkg -S "/usr/lib/$triplet/libc.a" | sed 's/: .*//')"
	grep -q "^- musl $(dpkg-query -W -f '${Version}' "$musl" | sed 's/-[^-]*$//'), the C library: MIT" "$notices" &&
		grep -q "^======== musl-dev $(dpkg-query -W -f '${Version}' "$musl"): " "$notices" ||
		fail "$notices does not give the notice of the musl it is linked with"
	copyright="$work/deb-$(debarch "$system")/usr/share/doc/zirada/copyright"
	grep -q "^Files: .*usr/lib/$triplet/libc\.a\b" "$copyright" &&
		grep -q "^Comment: musl $(dpkg-query -W -f '${Version}' "$musl" | sed 's/-[^-]*$//'), the C library" "$copyright" &&
		grep -q "^Files: usr/share/emscripten/.*libemmalloc" "$copyright" ||
		fail "$copyright: no Files: paragraph of musl and of the page's code from elsewhere"
done
noticed "$work/zirada-$v-windows-x86_64/THIRD-PARTY-NOTICES.txt" "$builds/windows/zirada.map"
# winpthreads leaves its name in the program.
if strings "$work/zirada-$v-windows-x86_64/zirada.exe" | grep -q winpthreads; then
	grep -q "^- winpthreads" "$work/zirada-$v-windows-x86_64/THIRD-PARTY-NOTICES.txt" ||
		fail "zirada.exe holds winpthreads, which its notices do not name"
fi
# The page: its Licences by the footer, naming the Emscripten that built it
# and every library of it that the link took.
sed -n '/<footer>/,/<\/footer>/p' "$site/index.html" | grep -q '<details class="licences">' ||
	fail "the page has no Licences by its footer"
emscripten="$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')"
grep -q "compiled with Emscripten $emscripten," "$site/index.html" ||
	fail "the page's notices do not name Emscripten $emscripten, which built it"
sed -n 's/^\/[^(]*\/\([^/(]*\.a\)(.*/\1/p' "$builds/web/web/linked.txt" | sort -u |
	while read -r part; do
		grep -qF "$part" "$site/index.html" || fail "the page's notices do not name $part, which its program is linked with"
	done
echo "notices: in every archive, package and the page, as the links took code from elsewhere (musl, GCC's runtime, mingw-w64's runtime and winpthreads, Emscripten's runtime, libraries and allocator)"

# The amd64 package installed as its users install it, used, and removed.
if [ "$(id -u)" != 0 ]; then
	echo "SKIPPED: not root, so the amd64 package is not installed"
elif dpkg-query -W zirada >/dev/null 2>&1; then
	echo "SKIPPED: zirada is installed already, so its package is not tried"
else
	installed=1
	# As in Ubuntu's minimal images and containers, whose dpkg leaves
	# out /usr/share/doc: the page is installed all the same. Its
	# recommendation (xdg-utils, for the menu entry) is not installed,
	# so as to leave the machine as it was.
	[ ! -e "$nodoc" ] || fail "$nodoc is there already"
	echo 'path-exclude=/usr/share/doc/*' >"$nodoc"
	$apt install --no-install-recommends "$lib/zirada_$v-1_amd64.deb" >"$work/install.log" 2>&1 ||
		{ cat "$work/install.log" >&2; fail "apt-get could not install the amd64 package"; }
	[ "$(command -v zirada)" = /usr/bin/zirada ] || fail "zirada is not /usr/bin/zirada"
	[ ! -e /usr/share/doc/zirada ] || fail "dpkg did not leave out /usr/share/doc"
	# The page where the manual page's FILES section says, and the menu
	# entry that opens it.
	shown="$(zcat /usr/share/man/man1/zirada.1.gz | sed -n '/^\.SH FILES/,/^\.SH [^F]/p' |
		sed -n 's|^\.I \(/.*\.html\)$|\1|p')"
	[ "$shown" = /usr/share/zirada/zirada.html ] ||
		fail "the manual page's FILES section does not name the page: $shown"
	samepage "$shown"
	if command -v desktop-file-validate >/dev/null; then
		desktop-file-validate /usr/share/applications/zirada.desktop ||
			fail "the installed zirada.desktop is not valid"
	fi
	grep -qx "Exec=xdg-open $shown" /usr/share/applications/zirada.desktop ||
		fail "the installed menu entry does not open $shown"
	(cd "$work" && zirada HELLO.8xp apt.8xp WORLD >apt.out)
	same apt
	if ! command -v man >/dev/null; then
		echo "SKIPPED: no man (Debian package man-db), so man -w is not tried"
	elif grep -Eqs '^path-exclude[= ]/usr/share/man' /etc/dpkg/dpkg.cfg.d/*; then
		echo "SKIPPED: this system's dpkg leaves out manual pages, so man -w is not tried"
	else
		[ "$(man -w zirada)" = /usr/share/man/man1/zirada.1.gz ] ||
			fail "man does not find zirada's manual page"
	fi
	$apt purge zirada >"$work/purge.log" 2>&1 ||
		{ cat "$work/purge.log" >&2; fail "apt-get could not remove zirada"; }
	installed=""
	rm -f "$nodoc"
	! dpkg-query -W zirada >/dev/null 2>&1 && [ ! -e /usr/bin/zirada ] &&
		[ ! -e /usr/share/zirada ] && [ ! -e /usr/share/applications/zirada.desktop ] ||
		fail "zirada is still installed"
	echo "zirada_$v-1_amd64.deb: installed with apt-get with /usr/share/doc left out, run, found by man, its page and menu entry where the manual page says, removed"
fi

# The site on a web server, visited in a browser, with the page's test
# tools (web/package-lock.json).
if [ ! -d "$root/web/node_modules/playwright-core" ]; then
	echo "SKIPPED: no web/node_modules (npm ci in web/), so the site is not visited in a browser"
	exit 0
fi
ZIRADA_SITE="$site" ZIRADA="$linux64/bin/zirada" \
	node --test "$root/web/test/site.test.mjs"
