#!/bin/sh
# Checks that every C++ source of the project is formatted as .clang-format says; names the files that
# differ and fails. `clang-format -i FILE...` fixes them.
# usage: scripts/format-check.sh
set -eu
cd "$(dirname "$0")/.."
if report=$(git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror 2>&1); then
    exit 0
fi
echo "format-check: these files differ from .clang-format:" >&2
echo "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/    \1/p' | sort -u >&2
exit 1
