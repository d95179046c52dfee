#!/bin/sh
# Installs the built package with dpkg, uses it as a user would, and removes it again, leaving nothing
# behind. It changes the machine's package database, so it runs only as root (CI's throwaway machine)
# and skips when a tessaro package is already installed or any file of the package already exists.
# usage: dpkg_install.sh OUT (holding tessaro_*.deb) SOURCE_DIR
set -eu
. "$(dirname "$0")/../skip.sh"
[ "$(id -u)" = 0 ] || skip "installing a package needs root"
deb=$(ls "$1"/tessaro_*.deb)
src=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

state=$(dpkg-query -W -f='${db:Status-Status}' tessaro 2>/dev/null || true)
case "$state" in '' | not-installed) ;; *) skip "tessaro is already on this machine ($state)" ;; esac
contents=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^$')
for path in $contents; do
    if [ ! -d "$path" ] && { [ -e "$path" ] || [ -L "$path" ]; }; then
        skip "$path exists already; this test would replace it"
    fi
done

work=$(mktemp -d)
# Shared folders (/usr/share/icons/hicolor, ...) that were there before stay after removal.
for path in $contents; do if [ -d "$path" ]; then echo "$path"; fi; done >"$work/before"
installed=0
cleanup() {
    if [ "$installed" = 1 ]; then dpkg --purge tessaro >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
# A user with empty settings of their own, so only the system's files answer.
user_env() {
    env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_DATA_HOME="$work/home/.local/share" XDG_DATA_DIRS=/usr/local/share:/usr/share \
        XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen "$@"
}
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"

installed=1
dpkg -i "$deb" || fail "dpkg -i"

version=$(dpkg-deb -f "$deb" Version)
user_env tessaro --version >"$work/version" 2>&1 || fail "tessaro --version: $(cat "$work/version")"
grep -q "$version" "$work/version" || fail "tessaro --version does not name $version: $(cat "$work/version")"

user_env tessaroctl servers --json "$src/samples/subscription.txt" >"$work/servers" || fail "tessaroctl servers"
grep -q '"name"' "$work/servers" || fail "tessaroctl servers listed nothing"

handler=$(user_env xdg-mime query default x-scheme-handler/tessaro)
[ "$handler" = pro.tessaro.mac.desktop ] || fail "tessaro:// opens '$handler'"

dpkg -r tessaro >/dev/null || fail "dpkg -r"
# dpkg keeps the removal script until a purge ("config-files"); the package carries no other file.
state=$(dpkg-query -W -f='${db:Status-Status}' tessaro 2>/dev/null || true)
case "$state" in '' | not-installed | config-files) ;; *) fail "after dpkg -r the package is $state" ;; esac
for path in $contents; do
    grep -qx "$path" "$work/before" && continue
    if [ -e "$path" ] || [ -L "$path" ]; then fail "$path is left behind"; fi
done
handler=$(user_env xdg-mime query default x-scheme-handler/tessaro)
[ -z "$handler" ] || fail "tessaro:// still opens '$handler' after removal"
dpkg --purge tessaro >/dev/null || fail "dpkg --purge"
installed=0
echo "dpkg install and removal: ok"
