#!/bin/sh
# Saves a picture of the Linux program's first box as a Russian user sees it
# on X: Qt's box with the Russian labels, framed by a window manager
# (openbox) whose title bar shows the caption and the program's icon, once
# the box has stopped changing:
# linux-screenshot.sh PROGRAM OUT.png
set -eu
here=$(cd "$(dirname "$0")" && pwd) # absolute: openbox reads no relative path
locale=ru_RU.UTF-8
# Without the locale Qt's buttons would not read Да and Нет.
if ! locale -a | grep -qix 'ru_RU\.utf-\?8'; then
    echo "linux-screenshot.sh: no $locale locale (tools/install-deps.sh docs installs it)" >&2
    exit 1
fi
PYTHONPATH="$here/../tests/support" PYTHONDONTWRITEBYTECODE=1 \
    exec /usr/bin/python3 -m picture --locale "$locale" \
    --window-manager "openbox --config-file $here/openbox-rc.xml" "$2" '^Болтомозг$' "$1"
