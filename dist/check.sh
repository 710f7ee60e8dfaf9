#!/bin/bash
# Checks the site that dist/site.sh wrote to OUT, part by part, where its
# users run it: the checksums, what each package holds, each packaged
# program renaming the example (the x86-64 one in an empty root, the ARM
# ones under qemu-user, zirada.exe under wine), and the site served over
# http to headless Chromium.
#   dist/check.sh OUT
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
site="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export WINEDEBUG="${WINEDEBUG:--all}"

(cd "$site" && sha256sum -c --quiet SHA256SUMS)
echo "checksums: as SHA256SUMS lists them"

# The files an archive holds, against those it should hold.
members() {
	diff <(grep -v '/$' | sort) <(printf '%s\n' "$@" | sort)
}
linux=(bin/zirada share/man/man1/zirada.1 share/doc/zirada/README.md
	share/doc/zirada/LICENSE share/doc/zirada/zirada.html)
for package in zirada zirada-aarch64 zirada-armhf; do
	tar tzf "$site/lib/$package.tar.gz" | members "${linux[@]}"
	mkdir "$work/$package"
	tar xzf "$site/lib/$package.tar.gz" -C "$work/$package"
	cmp "$work/$package/share/doc/zirada/zirada.html" "$site/index.html"
done
unzip -Z1 "$site/lib/zirada.zip" | members zirada.exe zirada.html README.md LICENSE
unzip -q "$site/lib/zirada.zip" -d "$work/windows"
cmp "$work/windows/zirada.html" "$site/index.html"
echo "packages: each holds what it should, and the page as index.html is"

# What the rename of the example to WORLD prints, and its last line.
cp "$root/examples/HELLO.8xp" "$work/"
want="Checksum: 0x1f 0x6 1567"
same() {
	tail -n 1 "$work/$1.out" | grep -qx "$want" ||
		{ echo "$1: not the rename of the example" >&2; exit 1; }
	cmp "$work/$1.out" "$work/zirada.out"
	cmp "$work/$1.8xp" "$work/zirada.8xp"
	echo "$1: renames as it should"
}

# The x86-64 program in a root that holds nothing else: no C library, no
# loader.
if [ "$(id -u)" = 0 ]; then
	cp "$work/HELLO.8xp" "$work/zirada/"
	chroot "$work/zirada" /bin/zirada /HELLO.8xp /WORLD.8xp WORLD >"$work/zirada.out"
	mv "$work/zirada/WORLD.8xp" "$work/zirada.8xp"
	echo "zirada.tar.gz: runs in an empty root"
else
	echo "SKIPPED: not root, so zirada.tar.gz is not tried in an empty root"
	"$work/zirada/bin/zirada" "$work/HELLO.8xp" "$work/zirada.8xp" WORLD >"$work/zirada.out"
fi
same zirada
for arch in aarch64:qemu-aarch64-static armhf:qemu-arm-static; do
	package="zirada-${arch%%:*}"
	"${arch#*:}" "$work/$package/bin/zirada" "$work/HELLO.8xp" \
		"$work/$package.8xp" WORLD >"$work/$package.out"
	same "$package"
done
(cd "$work" && wine windows/zirada.exe HELLO.8xp zirada.exe.8xp WORLD |
	tr -d '\r' >zirada.exe.out)
same zirada.exe

# The site on a web server, visited in a browser, with the page's test
# tools (web/package-lock.json).
if [ ! -d "$root/web/node_modules/playwright-core" ]; then
	echo "SKIPPED: no web/node_modules (npm ci in web/), so the site is not visited in a browser"
	exit 0
fi
ZIRADA_SITE="$site" ZIRADA="$work/zirada/bin/zirada" \
	node --test "$root/web/test/site.test.mjs"
