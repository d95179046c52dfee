#!/bin/sh
# Builds the .deb and the portable folder with its archive into OUT for the package tests, carrying
# stand-in cores (scripts, tiny databases and a licence) from a cores folder as a release would.
# usage: build_outputs.sh BUILD_DIR OUT
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$2"
mkdir -p "$2/cores"
cores=$(cd "$2/cores" && pwd)
for core in xray sing-box tgws; do
    printf '#!/bin/sh\necho "stand-in %s"\n' "$core" >"$cores/$core"
    chmod 755 "$cores/$core"
done
echo geoip >"$cores/geoip.dat"
echo geosite >"$cores/geosite.dat"
printf 'Stand-in core licence\n\nSecond paragraph\n' >"$cores/xray.LICENSE"
export TESSARO_CORES_DIR="$cores"
"$src/scripts/package.sh" "$1" "$2"
"$src/scripts/portable.sh" "$1" "$2"
