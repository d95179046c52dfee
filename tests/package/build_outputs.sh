#!/bin/sh
# Builds the .deb and the portable folder with its archive into OUT for the package tests.
# usage: build_outputs.sh BUILD_DIR OUT
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$2"
mkdir -p "$2"
"$src/scripts/package.sh" "$1" "$2"
"$src/scripts/portable.sh" "$1" "$2"
