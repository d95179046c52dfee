#!/bin/sh
# The service unit as the installer writes it must keep systemd's exposure rating at 5.0 or better
# (systemd-analyze counts in tenths). Skipped without systemd-analyze (a failure under TESSARO_NO_SKIP).
. "$(dirname "$0")/../skip.sh"
command -v systemd-analyze >/dev/null 2>&1 || skip "no systemd-analyze"
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
sed 's/@OWNER_UID@/1000/' "$1" >"$dir/tessaro-svc.service"
systemd-analyze security --offline=true --threshold=50 "$dir/tessaro-svc.service"
