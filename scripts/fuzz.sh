#!/bin/sh
# Runs every libFuzzer target of a fuzz build for a bounded time from its seed corpus.
# usage: scripts/fuzz.sh BUILD_DIR [SECONDS_PER_TARGET]
set -eu
build=$1
secs=${2:-12}
src=$(cd "$(dirname "$0")/.." && pwd)
status=0
# One program per target source: a build that made none of them, or not all, is a failure, never a pass.
for source in "$src"/tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    bin="$build/tests/fuzz/$name"
    if [ ! -x "$bin" ]; then
        echo "fuzz: $bin was not built" >&2
        status=1
        continue
    fi
    seeds="$src/tests/fuzz/corpus/$name"
    work=$(mktemp -d)
    [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
    echo "fuzz: $name for ${secs}s"
    if ! "$bin" -max_total_time="$secs" -max_len=1048576 -rss_limit_mb=2048 -timeout=10 \
            -print_final_stats=0 "$work" >"$work.log" 2>&1; then
        tail -n 60 "$work.log" >&2
        status=1
    fi
    rm -rf "$work" "$work.log"
done
exit $status
