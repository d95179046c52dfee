#!/bin/sh
# Runs every benchmark of a Release build: the Google Benchmark programs (bench_* executables under
# BUILD/bench) and the whole-process scripts (bench/*/*.sh, given the build folder).
# usage: scripts/bench.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
for bin in $(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort); do
    echo "== $(basename "$bin")"
    "$bin" --benchmark_counters_tabular=true
done
for script in $(find "$src/bench" -name '*.sh' | sort); do
    echo "== $(basename "$script")"
    sh "$script" "$build"
done
