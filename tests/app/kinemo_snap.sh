#!/bin/sh
# The animated icons draw, on the default and on the software renderer: the icon sheet's last column
# (each animation's last frame) carries ink, its first column (frame 0 of a draw-on) next to none.
# Usage: kinemo_snap.sh TESSARO_BINARY
set -eu
. "$(dirname "$0")/../skip.sh"
bin=$1
command -v xvfb-run >/dev/null && command -v convert >/dev/null || skip "needs xvfb-run and convert"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 0700 "$work/run"
# The share of white (paper) pixels in a 96-pixel-wide column of the 7-column sheet.
paper() { convert "$sheet" -crop "96x1152+$1+0" -fill black +opaque white -format "%[fx:mean]" info:; }
for backend in default software; do
    if [ "$backend" = software ]; then export QT_QUICK_BACKEND=software; else unset QT_QUICK_BACKEND; fi
    HOME="$work" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" \
        xvfb-run -a -s "-screen 0 1280x800x24" "$bin" --kinemo-snap "$work/$backend"
    sheet="$work/$backend/kinemo-light.png"
    first=$(paper 0)
    last=$(paper 576)
    echo "$backend renderer, paper share: first frame $first, last frame $last"
    # Frame 0 of a draw-on may show the round caps of its zero-length strokes as dots (about half a
    # per cent of the column, depending on whether that frame has come in yet); a drawn icon is far more.
    awk -v f="$first" -v l="$last" 'BEGIN { exit !(f > 0.99 && l < 0.95) }'
done
