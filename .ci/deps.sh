#!/bin/bash
# What the tests need: Debian's packages, waiting for the package lock
# rather than failing, and the page's test tools from npm.
. "$(dirname "$0")/common.sh"

echo "== dependencies (apt-get, npm)"
apt="apt-get -o DPkg::Lock::Timeout=600"
# musl for the ARM programs comes from those architectures' own packages.
dpkg --add-architecture arm64
dpkg --add-architecture armel
$apt update
$apt install -y cmake g++ clang googletest libgtest-dev pkg-config \
	libtifiles-dev g++-mingw-w64-x86-64 wine mandoc groff unzip valgrind \
	python3 clang-format emscripten chromium firefox-esr qemu-user-static \
	g++-aarch64-linux-gnu g++-arm-linux-gnueabi zip git dpkg-dev lintian \
	man-db musl-tools musl-dev:arm64 musl-dev:armel libarchive-tools \
	p7zip-full zlib1g-dev librsvg2-bin desktop-file-utils
npm_ci
