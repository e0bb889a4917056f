#!/bin/sh
# Saves a picture of the Linux program's first box as a Russian user sees it
# on X: Qt's box with the Russian labels, framed by a window manager (xfwm4)
# that honours the box's title-bar hints (no minimize, maximize or close
# control on a Yes/No box) and shows the caption and the program's icon,
# once the box has stopped changing:
# linux-screenshot.sh PROGRAM OUT.png
set -eu
here=$(cd "$(dirname "$0")" && pwd)
locale=ru_RU.UTF-8
# Without the locale Qt's buttons would not read Да and Нет.
if ! locale -a | grep -qix 'ru_RU\.utf-\?8'; then
    echo "linux-screenshot.sh: no $locale locale (tools/install-deps.sh docs installs it)" >&2
    exit 1
fi
# xfwm4 manages no window without its settings, which it reads from xfconf
# over a session bus: a bus of its own. With no accessibility bridge
# (NO_AT_BRIDGE) it starts no accessibility bus as well.
wm="env NO_AT_BRIDGE=1 dbus-run-session --config-file=$here/xfwm4-bus.conf"
exec "$here/../run-python" -m picture --locale "$locale" \
    --window-manager "$wm -- xfwm4 --compositor=off" "$2" '^Болтомозг$' "$1"
