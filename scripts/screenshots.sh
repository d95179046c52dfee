#!/bin/sh
# Renders every demonstration scene of the application, in both themes, as PNG files.
# Usage: screenshots.sh OUT_DIR [TESSARO_BINARY]. Needs Xvfb (xvfb-run) and ImageMagick's import.
set -eu

out=$1
bin=${2:-$(dirname "$0")/../build/bin/tessaro}
mkdir -p "$out"

scenes="vpn subs telegram settings account mini sheet intro lighton lightsubs bothsubs bothlocal
lowsettings blocked blockedsettings error connecting expired nosub intro2 intro3 introwait modal-addKey modal-qr modal-tgHow
modal-runningApps modal-uninstall modal-offerAutostart modal-offerHelp modal-askAccount modal-logout
modal-coresHelp nocores nocoressettings admin mixed"

shoot() {
    # One X server per picture, so no window of an earlier scene is left on screen.
    scene=$1
    xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
        "$1" --demo "$2" >/dev/null 2>&1 &
        pid=$!
        sleep 4
        import -window root -crop 940x640+0+0 "$3" || true
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    ' shoot "$bin" "$scene" "$out/$scene.png"
}

for scene in $scenes; do
    shoot "$scene"
    shoot "light-$scene"
done
echo "screenshots.sh: pictures in $out" >&2
