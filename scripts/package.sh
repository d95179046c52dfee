#!/bin/sh
# Builds the Debian package tessaro_VERSION_ARCH.deb from a configured Release build.
# usage: scripts/package.sh BUILD_DIR [OUT_DIR]     (OUT_DIR: BUILD_DIR when not given)
# TESSARO_CORES_DIR: a folder with xray, sing-box, tgws, geoip.dat and geosite.dat to carry (each
# optional; without cores the installer takes the system's from PATH).
# Prints the path of the package.
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
out=$(mkdir -p "${2:-$build}" && cd "${2:-$build}" && pwd)

cmake --build "$build" --target tessaro tessaroctl tessaro-svc >&2
version=$(cat "$build/packaging/version")
arch=$(dpkg --print-architecture)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

# Programs belong under /usr/lib; the resources folder keeps its bin/ as a link to them, so the
# installer still finds <prefix>/share/tessaro/bin.
mkdir -p "$root/usr/lib/tessaro"
mv "$root/usr/share/tessaro/bin" "$root/usr/lib/tessaro/bin"
ln -s ../../lib/tessaro/bin "$root/usr/share/tessaro/bin"

elves=$(find "$root/usr/bin" "$root/usr/lib/tessaro/bin" -type f -exec sh -c \
    'for f; do if head -c 4 "$f" | grep -q ELF; then echo "$f"; fi; done' sh {} +)
# shellcheck disable=SC2086
strip --strip-unneeded --remove-section=.comment --remove-section=.note $elves 2>/dev/null || true

# Documentation: the copyright with the licence of every bundled asset, and the changelog.
doc="$root/usr/share/doc/tessaro"
mkdir -p "$doc"
{
    cat "$src/packaging/debian/copyright"
    find "$root/usr/share/tessaro" -type f \( -iname '*LICENSE*' -o -iname '*COPYING*' \) | sort |
        while read -r licence; do
            printf '\nFiles: %s\nLicense: see below\n' "${licence#"$root"/}"
            sed -e 's/^$/./' -e 's/^/ /' "$licence"
        done
} >"$doc/copyright"
sed "s/@VERSION@/$version/; s/@DATE@/$(LC_ALL=C date -u -R)/" "$src/packaging/debian/changelog.in" |
    gzip -9n >"$doc/changelog.gz"

# Depends: the shared libraries of every program, plus what is loaded at run time.
mkdir -p "$work/debian"
printf 'Source: tessaro\n\nPackage: tessaro\nArchitecture: any\n' >"$work/debian/control"
# shellcheck disable=SC2086
shlibs=$(cd "$work" && dpkg-shlibdeps -O -e$(echo $elves | sed 's/ / -e/g') 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')
runtime=$(grep -v '^#' "$src/packaging/debian/qml-depends" | grep -v '^$' | paste -sd, | sed 's/,/, /g')
depends="$shlibs${shlibs:+, }$runtime"

mkdir -p "$root/DEBIAN"
size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" -e "s/@DEPENDS@/$depends/" \
    "$src/packaging/debian/control.in" >"$root/DEBIAN/control"
install -m 755 "$src/packaging/debian/postinst" "$src/packaging/debian/postrm" "$root/DEBIAN/"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/md5sums" "$root/DEBIAN/control"
find "$root/usr" -type d -exec chmod 755 {} +

deb="$out/tessaro_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
