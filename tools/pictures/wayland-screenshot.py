#!/usr/bin/python3
"""Saves a picture of the Linux program's first box as a Russian user sees
it under a Wayland compositor: Qt's box with the Russian labels in sway,
which floats it and draws its title bar, once the box has stopped changing.

    tools/run-python tools/pictures/wayland-screenshot.py PROGRAM OUT.png

The picture is of the box and its title bar alone, cut from sway's output."""
import subprocess
import sys

import picture
from wayland import WaylandSession

LOCALE = "ru_RU.UTF-8"


def outline(node):
    """The box with its title bar on the output, as grim's geometry: sway's
    rect of a floating window holds it with its borders, and its deco_rect,
    the title bar above them, is on the same workspace."""
    rect, title = node["rect"], node["deco_rect"]
    top = min(rect["y"], title["y"])
    return f"{rect['x']},{top} {rect['width']}x{rect['y'] + rect['height'] - top}"


def main(program, out):
    # Without the locale Qt's buttons would not read Да and Нет.
    known = subprocess.run(["locale", "-a"], capture_output=True, text=True, check=True).stdout
    if "ru_RU.utf8" not in known.split():
        sys.exit(f"no {LOCALE} locale (tools/install-deps.sh docs installs it)")
    with WaylandSession() as session:
        # The program chooses Wayland by itself: the session names a Wayland
        # display and no X display.
        process = subprocess.Popen([program], env=dict(session.env, LANG=LOCALE),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        try:
            box = session.next_window(set(), process, "the first box")

            # Where the box is at each picture: sway may place it again as it
            # settles.
            png = picture.png(picture.still(
                lambda: session.grab(outline(session.window(box["id"]))), "the box"))
        finally:
            process.kill()
            process.wait()
    with open(out, "wb") as f:
        f.write(png)
    print("wrote " + out)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
