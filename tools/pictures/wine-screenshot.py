#!/usr/bin/python3
"""Saves a picture of the greeting B01 as Wine draws it, for the README.

    tools/run-python tools/pictures/wine-screenshot.py --exe Boltomozg.exe
        --boxwatch boxwatch.exe --table conversation.tsv --out docs/wine-b01.png

The box is taken from the virtual display once it has stopped changing, as a
Russian user sees it: the labels in Russian, the caption drawn active. The
program is ended after the picture: the keys that would answer the box are
those of the English labels."""

import argparse
import functools

import conversation_table as ct
import picture
import winesession as ws

LOCALE = "ru_RU.UTF-8"
RUSSIAN = ["&Да", "&Нет"]


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    parser.add_argument("--exe", required=True)
    parser.add_argument("--boxwatch", required=True)
    parser.add_argument("--table", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument(
        "--limit", type=float, default=60.0, help="seconds to wait for a still picture"
    )
    options = parser.parse_args()
    greeting = ct.load(options.table)["B01"]

    # Wine draws its own caption, as Windows does, with no window manager:
    # the look that a Windows user knows. Russian labels, as a Russian user
    # sees them.
    with ws.Session(options.boxwatch, locale=LOCALE, picture=True) as session:
        run = session.run(
            "picture of B01", launch=(options.exe, f'"{ws.windows_path(options.exe)}"')
        )
        try:
            box = run.next_box("B01")
            if box.text != greeting.text or box.style != greeting.style:
                raise SystemExit(f"the first box is not the greeting: {box.text!r}")
            labels = [label for _, label in box.buttons]
            if labels != RUSSIAN:
                raise SystemExit(f"the buttons read {labels}, not {RUSSIAN}: is {LOCALE} there?")
            # Wine paints the box after showing it, and again once active.
            take = functools.partial(picture.grab, session.env, box.xwindow)
            inactive = picture.still(take, "the box", options.limit)
            session.activate(box.xwindow)
            active = picture.still(take, "the active box", options.limit, unlike=inactive)
            with open(options.out, "wb") as f:
                f.write(picture.png(active))
            print("wrote " + options.out)
        finally:
            run.abandon()


if __name__ == "__main__":
    main()
