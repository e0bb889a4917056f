#!/bin/sh
# Installs the Debian packages that building and testing need.
# Idempotent: when everything is already there it only checks and returns.
set -eu

PACKAGES="g++ cmake make googletest clang-format g++-mingw-w64-i686 \
python3 python3-pefile wine wine32:i386 xvfb xdotool x11-utils \
clang libclang-rt-14-dev llvm-14 valgrind strace \
qt6-base-dev qt6-translations-l10n libxcb1-dev pkgconf desktop-file-utils graphviz \
imagemagick zenity python3-xlib"

if [ "$(id -u)" -eq 0 ]; then SUDO=; else SUDO=sudo; fi

missing=
for p in $PACKAGES; do
    # dpkg-query knows an :i386 package only once the architecture is added.
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = installed ] || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
