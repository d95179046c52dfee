#!/bin/sh
# Builds the self-contained folder "Tessaro" and its update archive from a configured Release build:
#   OUT_DIR/Tessaro/                          bin/, share/tessaro/ and the packaging marker
#   OUT_DIR/Tessaro-VERSION-linux-ARCH.zip    the folder "Tessaro" at the top, as the updater unpacks it
#   OUT_DIR/latest-linux.json                 the manifest the updater reads: version, url, sha256, size
# usage: scripts/portable.sh BUILD_DIR [OUT_DIR]    (OUT_DIR: BUILD_DIR/portable when not given)
# TESSARO_CORES_DIR: cores to carry, as for scripts/package.sh. TESSARO_UPDATE_BASE_URL: where the
# archive will be published (the manifest's "url" is this + "/" + the archive's name); the website's
# "/app" folder when not set.
set -eu
build=$(cd "$1" && pwd)
out=$(mkdir -p "${2:-$build/portable}" && cd "${2:-$build/portable}" && pwd)

cmake --build "$build" --target tessaro tessaroctl tessaro-svc >&2
version=$(cat "$build/packaging/version")
arch=$(dpkg --print-architecture)
base=${TESSARO_UPDATE_BASE_URL:-$(cat "$build/packaging/update-base-url")}
name="Tessaro-$version-linux-$arch.zip"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DESTDIR="$work/root" cmake --install "$build" --prefix /p >/dev/null

# Only what the folder runs from: the programs and the resources folder. Desktop integration and
# the polkit action belong to the system package; a portable copy asks through plain pkexec.
folder="$out/Tessaro"
rm -rf "$folder"
mkdir -p "$folder/share"
cp -a "$work/root/p/bin" "$folder/bin"
cp -a "$work/root/p/share/tessaro" "$folder/share/tessaro"
cp -a "$work/root/p/share/doc" "$folder/share/doc" # the artwork's licences
for f in "$folder"/bin/* "$folder"/share/tessaro/bin/*; do
    head -c 4 "$f" | grep -q ELF && strip --strip-unneeded "$f" 2>/dev/null || true
done
# The marker (paths::kInstallMarker): self-update and removal only ever touch a folder that carries it.
printf 'Tessaro %s, self-contained folder\n' "$version" >"$folder/.tessaro-portable"

rm -f "$out/$name"
(cd "$out" && zip -qry "$name" Tessaro)
sha=$(sha256sum "$out/$name" | cut -d' ' -f1)
size=$(stat -c %s "$out/$name")
printf '{"version":"%s","url":"%s/%s","sha256":"%s","size":%s}\n' "$version" "$base" "$name" "$sha" "$size" \
    >"$out/latest-linux.json"
echo "$out/$name"
