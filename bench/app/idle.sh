#!/bin/sh
# Idle cost over BENCH_IDLE_SECONDS (default 60), after 5 s of settling, beside the bare window, under
# Xvfb on each renderer: CPU in % of one core and frames drawn per second.
#   tray: the application with its window closed, VPN off (target <= 0.2 %); the bare program with
#         its window never shown;
#   VPN page, state on, low-power mode (target <= 1 %);
#   VPN page with the animated background (report; <= 30 frames a second), then the same window
#         unmapped (hidden): frames a second over 10 s (target 0).
# usage: bench/app/idle.sh BUILD_DIR
set -eu
. "$(dirname "$0")/common.inc"
seconds=${BENCH_IDLE_SECONDS:-60}
start_xvfb

# settle SHOWN: waits for the first frame when a window is shown, then 5 s; false when the program
# did not get there.
settle() {
    if [ "$1" = shown ]; then
        [ -n "$(first_frame_ms)" ] || { stop; return 1; }
    fi
    sleep 5
    alive
}

# figure RENDERER LABEL SHOWN BARE_ARGS -- APP_ARGS: one row with the CPU and frame rate of each.
figure() {
    r=$1 label=$2 shown=$3 bare_args=$4 app_args=$5
    # shellcheck disable=SC2086
    start "$r" bare "$bare" $bare_args
    b_cpu="n/a" b_fps="n/a"
    if settle "$shown"; then idle "$seconds"; b_cpu=$cpu b_fps=$fps; fi
    stop
    a_cpu="n/a" a_fps="n/a"
    if app_runs; then
        # shellcheck disable=SC2086
        start "$r" app "$app" $app_args
        if settle "$shown"; then
            idle "$seconds"
            a_cpu=$cpu a_fps=$fps
            if [ -n "${unmap:-}" ]; then
                for w in $(DISPLAY=$display xdotool search --pid "$pid" 2>/dev/null); do
                    DISPLAY=$display xdotool windowunmap "$w" 2>/dev/null || true
                done
                sleep 2
                idle 10
                hidden_fps=$fps
            fi
        fi
        stop
    fi
    row "$label: CPU %" "$b_cpu" "$a_cpu" ""
    row "$label: frames/s" "$b_fps" "$a_fps" ""
}

for renderer in $(renderers); do
    echo "-- renderer: $renderer, Xvfb, $seconds s each"
    row "figure" "bare window" "tessaro" ""
    unmap=""
    figure "$renderer" "tray, window closed, VPN off (<= 0.2 %)" hidden "--hidden" "$APP_TRAY"
    figure "$renderer" "VPN page, on, low power (<= 1 %)" shown "" "$APP_LOW_POWER"
    unmap=1 hidden_fps="n/a"
    figure "$renderer" "VPN page, on, animated background (<= 30 f/s)" shown "" "$APP_ANIMATED"
    row "same, window hidden: frames/s (target 0)" "" "$hidden_fps" ""
done
