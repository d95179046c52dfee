#!/bin/sh
# The animated icons draw: the icon sheet's last column (each animation's last frame) carries ink, its
# first column (frame 0 of a draw-on) none. Usage: kinemo_snap.sh TESSARO_BINARY
set -eu
. "$(dirname "$0")/../skip.sh"
bin=$1
command -v xvfb-run >/dev/null && command -v convert >/dev/null || skip "needs xvfb-run and convert"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 0700 "$work/run"
HOME="$work" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" \
    xvfb-run -a -s "-screen 0 1280x800x24" "$bin" --kinemo-snap "$work/out"
sheet="$work/out/kinemo-light.png"
# The share of white (paper) pixels in a 96-pixel-wide column of the 7-column sheet.
paper() { convert "$sheet" -crop "96x1152+$1+0" -fill black +opaque white -format "%[fx:mean]" info:; }
first=$(paper 0)
last=$(paper 576)
echo "paper share: first frame $first, last frame $last"
awk -v f="$first" -v l="$last" 'BEGIN { exit !(f > 0.999 && l < 0.95) }'
