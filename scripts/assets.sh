#!/bin/sh
# Fetches the interface's artwork from npm into a build folder and lays it out for the QML module:
#   icons/<name>.svg   from lucide-static, by src/ui/theme/icons.map, stroked in white (tinted when drawn)
#   flags/<cc>.svg     circular country flags from circle-flags, by lower-case two-letter code
#   fonts/Rubik-*.ttf  the Rubik family
#   kinemo/<name>.json animated icons generated from the icons (scripts/lottie_gen.mjs)
#   licenses/          each package's licence
# Usage: assets.sh SOURCE_DIR OUT_DIR. Re-running with the same versions and map does nothing.
set -eu

src=$1
out=$2
packages="lucide-static@1.62.0 circle-flags@2.8.3 @expo-google-fonts/rubik@0.4.2"
map="$src/src/ui/theme/icons.map"
gen="$src/scripts/lottie_gen.mjs"

stamp="$out/.stamp"
want="$packages $(cksum <"$map") $(cksum <"$gen")"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    exit 0
fi

npm_dir="$out/npm"
mkdir -p "$npm_dir"
if ! command -v npm >/dev/null 2>&1; then
    echo "assets.sh: npm is missing (scripts/deps.sh installs it)" >&2
    exit 1
fi
# shellcheck disable=SC2086
npm install --prefix "$npm_dir" --no-save --no-audit --no-fund --ignore-scripts --loglevel=error \
    $packages >&2

mods="$npm_dir/node_modules"
rm -rf "$out/icons" "$out/flags" "$out/fonts" "$out/kinemo" "$out/licenses"
mkdir -p "$out/icons" "$out/flags" "$out/fonts" "$out/kinemo" "$out/licenses"

# Icons: white strokes so a tint shader can colour them; the comment line is dropped.
grep -v '^#' "$map" | while read -r name glyph; do
    [ -n "$name" ] || continue
    svg="$mods/lucide-static/icons/$glyph.svg"
    if [ ! -f "$svg" ]; then
        echo "assets.sh: icon set has no glyph '$glyph' for '$name'" >&2
        exit 1
    fi
    grep -v '^<!--' "$svg" | sed 's/currentColor/#ffffff/g' >"$out/icons/$name.svg"
done

# Flags: only the two-letter country files.
for f in "$mods"/circle-flags/flags/??.svg; do
    cp "$f" "$out/flags/"
done

for w in 400Regular 500Medium 600SemiBold; do
    cp "$mods/@expo-google-fonts/rubik/$w/Rubik_$w.ttf" "$out/fonts/Rubik-$w.ttf"
done

cp "$mods/lucide-static/LICENSE" "$out/licenses/lucide-static.txt"
cp "$mods/circle-flags/LICENSE.md" "$out/licenses/circle-flags.txt"
cp "$mods/@expo-google-fonts/rubik/LICENSE_FONT" "$out/licenses/Rubik-OFL.txt"

node "$gen" "$out/icons" "$out/kinemo"

echo "$want" >"$stamp"
