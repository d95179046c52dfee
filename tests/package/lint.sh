#!/bin/sh
# The package passes lintian without errors, its desktop entry and AppStream data validate, and its
# Depends carries both the libraries of the programs and the modules the interface loads at run time.
# usage: lint.sh OUT (holding tessaro_*.deb)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
deb=$(ls "$1"/tessaro_*.deb)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

lintian --fail-on error --no-tag-display-limit "$deb" || fail "lintian reports errors"

dpkg-deb -x "$deb" "$work/root"
desktop="$work/root/usr/share/applications/pro.tessaro.mac.desktop"
desktop-file-validate "$desktop" || fail "desktop entry"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/pro.tessaro.mac.metainfo.xml" || fail "AppStream data"
grep -qx 'MimeType=x-scheme-handler/tessaro;' "$desktop" || fail "desktop entry lacks the tessaro scheme"
grep -qx 'Exec=tessaro %u' "$desktop" || fail "desktop entry does not pass the URL"

# What the installer and the desktop rely on is where they look for it, the cores included.
for path in usr/bin/tessaro usr/bin/tessaroctl usr/share/tessaro/bin/tessaro-svc usr/share/tessaro/bin/xray \
    usr/share/tessaro/bin/sing-box usr/share/tessaro/bin/tgws usr/share/tessaro/geo/geoip.dat \
    usr/share/tessaro/geo/geosite.dat \
    usr/share/icons/hicolor/scalable/apps/pro.tessaro.mac.svg usr/share/polkit-1/actions/pro.tessaro.mac.policy \
    usr/libexec/tessaro/tessaro-admin usr/share/doc/tessaro/copyright; do
    [ -e "$work/root/$path" ] || fail "missing $path"
done

grep -q '^ Stand-in core licence$' "$work/root/usr/share/doc/tessaro/copyright" || fail "core licence not in copyright"
for path in bin/tessaro bin/tessaroctl share/tessaro/bin/tessaro-svc share/tessaro/bin/xray share/tessaro/geo/geoip.dat \
    .tessaro-portable; do
    [ -e "$1/Tessaro/$path" ] || fail "portable folder lacks $path"
done

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6core6 libc6 $(grep -v '^#' "$here/../../packaging/debian/qml-depends" | grep -v '^$'); do
    echo "$depends" | tr ',' '\n' | grep -q "^ *$needed\( \|$\)" || fail "Depends lacks $needed: $depends"
done
echo "package lint: ok"
