#!/bin/sh
# Saves a picture of the Linux program's first box, as Qt draws it on a
# private virtual display: linux-screenshot.sh PROGRAM OUT.png
set -eu
program=$1
out=$2
exec 3>&- 2>/dev/null || true
numbers=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numbers" 2>/dev/null &
server=$!
trap 'kill $program_pid $server 2>/dev/null || true; rm -f "$numbers"' EXIT
while [ ! -s "$numbers" ]; do sleep 0.05; done
export DISPLAY=":$(cat "$numbers")" LANG=C.UTF-8
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
"$program" </dev/null >/dev/null 2>&1 &
program_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Болтомозг$' | head -n 1)
# Let the box finish painting before it is taken.
sleep 0.5
import -window "$window" "$out"
echo "wrote $out"
