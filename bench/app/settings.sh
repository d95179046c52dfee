#!/bin/sh
# The settings page opened (Ctrl+4) with 300 installed programs, and with none for comparison, under
# Xvfb on each renderer. Reports, as the median of three openings, the slowest frame drawn from the
# key press on (target under 16 ms) and the time from the key press to the next frame (the interface
# thread making the page).
# usage: bench/app/settings.sh BUILD_DIR
set -eu
. "$(dirname "$0")/common.inc"
start_xvfb

# 300 application entries, each with its own program name; and a folder with none.
apps="$work/apps"
none="$work/none"
mkdir -p "$apps/applications" "$none/applications"
i=1
while [ $i -le 300 ]; do
    printf '[Desktop Entry]\nType=Application\nName=Программа %s\nExec=/opt/bench/program-%s %%U\nIcon=bench-%s\n' \
        $i $i $i >"$apps/applications/program-$i.desktop"
    i=$((i + 1))
done

# Milliseconds since midnight (UTC) of a "hh:mm:ss.zzz" time.
to_ms() {
    awk -F'[:.]' '{ printf "%d", (($1 * 60 + $2) * 60 + $3) * 1000 + substr($4, 1, 3) }'
}

# run RENDERER DATA_DIRS: sets $slowest (ms) and $stall (ms from the key press to the next frame).
run() {
    slowest="n/a" stall="n/a"
    # shellcheck disable=SC2086
    start "$1" settings env TZ=UTC XDG_DATA_DIRS="$2" QT_MESSAGE_PATTERN='%{time hh:mm:ss.zzz} %{message}' \
        "$app" $APP_VPN
    if [ -n "$(first_frame_ms)" ]; then
        sleep 3
        w=$(DISPLAY=$display xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
        if [ -n "$w" ]; then
            from=$(wc -l <"$log")
            pressed=$(date -u +%H:%M:%S.%N | to_ms)
            DISPLAY=$display xdotool key --window "$w" ctrl+4 2>/dev/null || true
            sleep 2
            slowest=$(slowest_frame_after "$from")
            first=$(tail -n +"$((from + 1))" "$log" | grep -m1 -E "rendered (with '[a-z]+' renderloop )?in" |
                cut -d' ' -f1 | to_ms)
            [ -n "$first" ] && stall=$((first - pressed))
        fi
    fi
    stop
}

# measure RENDERER DATA_DIRS: the medians of three runs in $slowest_median and $stall_median.
measure() {
    slowests="" stalls=""
    for _ in 1 2 3; do
        run "$1" "$2"
        slowests="$slowests $slowest" stalls="$stalls $stall"
    done
    slowest_median=$(echo "$slowests" | tr ' ' '\n' | grep -E '^[0-9]+$' | median)
    stall_median=$(echo "$stalls" | tr ' ' '\n' | grep -E '^-?[0-9]+$' | median)
}

for renderer in $(renderers); do
    echo "-- renderer: $renderer, Xvfb"
    row "figure" "no programs" "300 programs" ""
    app_runs || continue
    measure "$renderer" "$none"
    empty_slowest=$slowest_median empty_stall=$stall_median
    measure "$renderer" "$apps"
    row "slowest frame opening settings, ms (target < 16)" "${empty_slowest:-n/a}" "${slowest_median:-n/a}" ""
    row "key press to the next frame, ms" "${empty_stall:-n/a}" "${stall_median:-n/a}" ""
done
