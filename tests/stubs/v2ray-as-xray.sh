#!/bin/sh
# Runs Debian's v2ray in place of Xray: takes Xray's "run -c FILE" command line, drops the "quic"
# sniffing value this older version does not know, and replaces itself with v2ray. The adapted copy
# goes to a temporary file: the core's account may not write beside its document.
set -eu
[ "$#" -eq 3 ] && [ "$1" = run ] && [ "$2" = -c ] || { echo "usage: xray run -c FILE" >&2; exit 2; }
adapted="$(mktemp --suffix=.as-xray.json)"
sed -e 's/,"quic"//g' -e 's/"quic",\{0,1\}//g' "$3" >"$adapted"
export V2RAY_LOCATION_ASSET="${XRAY_LOCATION_ASSET:-}"
exec "${V2RAY:-/usr/bin/v2ray}" -config "$adapted"
