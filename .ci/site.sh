#!/bin/bash
# The download site, built twice from two clones and compared, then checked
# part by part where its users meet it (dist/check.sh: the amd64 package
# installed with apt-get, run, and removed; the site served to Chromium).
. "$(dirname "$0")/common.sh"

echo "== the download site: built twice from two clones, then checked"
need_web_modules
git_safe
dist/reproducible.sh build-site
dist/check.sh build-site
