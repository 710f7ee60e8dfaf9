#!/bin/bash
# Every C++ file in the repository as .clang-format has it.
. "$(dirname "$0")/common.sh"

echo "== formatting (.clang-format)"
git_safe
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${files[@]}"
echo "formatting: as .clang-format has it (${#files[@]} files)"
