#!/bin/sh
# Time from exec to the first frame shown and peak resident memory after it: `tessaro --demo vpn`
# beside the bare Qt Quick Controls window, under Xvfb, on each renderer. Medians of BENCH_RUNS
# starts (default 5). Targets: the application within 1.5x of the bare window on both figures.
# usage: bench/app/startup.sh BUILD_DIR
set -eu
. "$(dirname "$0")/common.inc"
runs=${BENCH_RUNS:-5}
start_xvfb

# measure RENDERER NAME PROGRAM ARGS...: prints "MS MIB" medians, or nothing when no frame came.
measure() {
    r=$1 n=$2
    shift 2
    : >"$work/ms" && : >"$work/mib"
    k=0
    while [ $k -lt "$runs" ]; do
        k=$((k + 1))
        start "$r" "$n" "$@"
        ms=$(first_frame_ms)
        if [ -n "$ms" ]; then
            sleep 1
            echo "$ms" >>"$work/ms"
            peak_rss_mib >>"$work/mib"
            echo >>"$work/mib"
        fi
        stop
    done
    [ -s "$work/ms" ] && echo "$(median <"$work/ms") $(grep . "$work/mib" | median)"
}

for renderer in $(renderers); do
    echo "-- renderer: $renderer, Xvfb, medians of $runs starts"
    row "figure" "bare window" "tessaro" "ratio"
    set -- $(measure "$renderer" bare "$bare")
    bare_ms=${1:-} bare_mib=${2:-}
    app_ms="" app_mib=""
    if app_runs; then
        # shellcheck disable=SC2086
        set -- $(measure "$renderer" app "$app" $APP_VPN) || true
        app_ms=${1:-} app_mib=${2:-}
    fi
    row "exec to first frame, ms (target ratio <= 1.5)" "$bare_ms" "${app_ms:-n/a}" "$(ratio "$app_ms" "$bare_ms")"
    row "peak RSS after first frame, MiB (target ratio <= 1.5)" "$bare_mib" "${app_mib:-n/a}" "$(ratio "$app_mib" "$bare_mib")"
done
