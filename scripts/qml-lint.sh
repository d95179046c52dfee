#!/bin/sh
# qmllint over every QML and JavaScript file of the interface, against the QML modules of the build
# (the views' own and the model's types); any warning fails.
# Usage: qml-lint.sh [BUILD_DIR]
set -eu

build=${1:-build}
log=$(mktemp)
trap 'rm -f "$log"' EXIT

if ! cmake --build "$build" --target all_qmllint >"$log" 2>&1 || grep -q '^Warning' "$log"; then
    cat "$log" >&2
    echo "qml-lint.sh: qmllint found the faults above" >&2
    exit 1
fi
echo "qml-lint.sh: no warnings"
