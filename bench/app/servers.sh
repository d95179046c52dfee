#!/bin/sh
# 1,000 servers in the current subscription: the VPN page with the server sheet open, scrolled down
# and up with the mouse wheel, under Xvfb on each renderer. Reports the slowest frame drawn while
# scrolling (target < 16 ms) and how much more peak memory the application holds than with an empty list
# (target <= 20 MB). The bare window gets the same wheel input, for the renderer's own floor.
# usage: bench/app/servers.sh BUILD_DIR
set -eu
. "$(dirname "$0")/common.inc"
start_xvfb

# scroll: 100 wheel steps down and 100 up over the middle of the program's window.
scroll() {
    w=$(DISPLAY=$display xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    [ -n "$w" ] || return 0
    DISPLAY=$display xdotool mousemove --window "$w" 460 400 click --repeat 100 --delay 30 5 \
        click --repeat 100 --delay 30 4 2>/dev/null || true
    sleep 1
}

# run RENDERER NAME PROGRAM ARGS...: sets $slowest (ms, among the frames drawn while scrolling, 3 s
# after the first) and $peak (MiB).
run() {
    r=$1 n=$2
    shift 2
    slowest="n/a" peak="n/a"
    start "$r" "$n" "$@"
    if [ -n "$(first_frame_ms)" ]; then
        sleep 3
        from=$(wc -l <"$log")
        scroll
        slowest=$(slowest_frame_after "$from")
        peak=$(peak_rss_mib)
    fi
    stop
}

for renderer in $(renderers); do
    echo "-- renderer: $renderer, Xvfb"
    row "figure" "bare window" "tessaro" ""
    run "$renderer" bare "$bare"
    bare_slowest=$slowest
    app_slowest="n/a" growth="n/a"
    if app_runs; then
        # shellcheck disable=SC2086
        run "$renderer" empty "$app" $APP_SERVERS_EMPTY
        empty_peak=$peak
        # shellcheck disable=SC2086
        run "$renderer" servers "$app" $APP_SERVERS
        app_slowest=$slowest
        if [ "$peak" != n/a ] && [ "$empty_peak" != n/a ]; then
            growth=$(awk -v a="$peak" -v b="$empty_peak" 'BEGIN { printf "%.1f", a - b }')
        fi
    fi
    row "slowest frame while scrolling, ms (target < 16)" "${bare_slowest:-0}" "$app_slowest" ""
    row "peak memory over the empty list, MiB (target <= 20)" "" "$growth" ""
done
