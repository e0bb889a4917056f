#!/bin/sh
# Saves a picture of the Linux program's first box, as Qt draws it on a
# private virtual display, once the box has stopped changing:
# linux-screenshot.sh PROGRAM OUT.png
set -eu
support=$(dirname "$0")/../tests/support
PYTHONPATH="$support" PYTHONDONTWRITEBYTECODE=1 \
    exec /usr/bin/python3 -m picture "$2" '^Болтомозг$' "$1"
