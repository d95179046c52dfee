#!/bin/sh
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent: when every package is present it returns after one dpkg query.
set -eu

PACKAGES="
build-essential cmake ninja-build pkg-config git
clang libclang-rt-14-dev
clang-format
qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-tools-dev qt6-svg-dev qt6-shadertools-dev
qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
qml6-module-qtquick-window qml6-module-qtqml-workerscript qml6-module-qtquick-templates
qml6-module-qtquick-shapes qml6-module-qttest qml6-module-qtquick-dialogs
libqt6svg6 qt6-qpa-plugins
qcoro-qt6-dev qtkeychain-qt6-dev libqrencode-dev libicu-dev libarchive-dev
nlohmann-json3-dev libcpp-httplib-dev
googletest libgtest-dev libgmock-dev libbenchmark-dev
iproute2 procps util-linux dbus dbus-x11 v2ray systemd nftables
xvfb xauth time ccache
qml6-module-qt-labs-lottieqt pkexec imagemagick
lintian desktop-file-utils appstream xdg-utils zip unzip libgl1-mesa-dri xdotool
"

# The interface's artwork comes from npm at build time (scripts/assets.sh); Debian's nodejs and npm
# unless a Node.js with its own npm is already installed.
command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES nodejs npm"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "deps.sh: installing:$missing" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
