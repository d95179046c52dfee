#!/bin/sh
# tessaro-admin, the program pkexec runs as root for the package: it runs the asking user's script
# from that user's private folder and passes its status through; everything else is refused with 1
# (never 126 or 127, which pkexec uses for "dismissed" and "not authorised").
# usage: admin_wrapper.sh SOURCE_DIR
set -eu
admin="$1/resources/linux/tessaro-admin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
me=$(id -u)
failures=0

# case NAME EXPECTED_STATUS PKEXEC_UID PURPOSE SCRIPT
case_() {
    set +e
    env -i PATH=/usr/bin:/bin ${3:+PKEXEC_UID=$3} "$admin" "$4" "$5" >/dev/null 2>&1
    status=$?
    set -e
    if [ "$status" != "$2" ]; then
        echo "FAIL: $1: status $status, expected $2"
        failures=$((failures + 1))
    fi
}

private="$work/private"
mkdir -m 700 "$private"
printf 'exit 5\n' >"$private/script.sh"
mkdir -m 755 "$work/open"
printf 'exit 5\n' >"$work/open/script.sh"
ln -s "$private/script.sh" "$private/link.sh"
printf 'exit 5\n' >"$private/shared.sh"
chmod 666 "$private/shared.sh"
printf 'exit 5\n' >"$private/twice.sh"
ln "$private/twice.sh" "$private/twice-again.sh"
ln -s "$private" "$work/via-link"

case_ "install runs the script" 5 "$me" install "$private/script.sh"
case_ "remove runs the script" 5 "$me" remove "$private/script.sh"
case_ "another purpose" 1 "$me" upgrade "$private/script.sh"
case_ "no asking user" 1 "" install "$private/script.sh"
case_ "a folder others can enter" 1 "$me" install "$work/open/script.sh"
case_ "a link" 1 "$me" install "$private/link.sh"
case_ "a folder reached through a link" 1 "$me" install "$work/via-link/script.sh"
case_ "a relative path" 1 "$me" install "script.sh"
case_ "a script others may write" 1 "$me" install "$private/shared.sh"
case_ "a script with a second name" 1 "$me" install "$private/twice.sh"
case_ "no such script" 1 "$me" install "$private/none.sh"
case_ "another user asked" 1 "$((me + 1))" install "$private/script.sh"
if [ "$me" = 0 ]; then
    # A script of another user in a private folder of theirs is still not the asking user's.
    other="$work/other"
    mkdir -m 700 "$other"
    printf 'exit 5\n' >"$other/script.sh"
    chown -R 65534 "$other"
    case_ "another user's script" 1 0 install "$other/script.sh"
fi
[ "$failures" = 0 ] && echo "tessaro-admin: ok"
