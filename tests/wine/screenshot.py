#!/usr/bin/python3
"""Saves a picture of the greeting B01 as Wine draws it, for the README.

    screenshot.py --exe Boltomozg.exe --boxwatch boxwatch.exe
                  --table conversation.tsv --out docs/wine-b01.png

The box is taken from the virtual display once it has stopped changing."""

import argparse

import conversation_table as ct
import picture
import winesession as ws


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

    with ws.Session(options.boxwatch) as session:
        run = session.run(
            "picture of B01", launch=(options.exe, f'"{ws.windows_path(options.exe)}"')
        )
        try:
            box = run.next_box("B01")
            if box.text != greeting.text or box.style != greeting.style:
                raise SystemExit(f"the first box is not the greeting: {box.text!r}")
            # Wine paints the box after showing it.
            png = picture.still_picture(session.env, box.xwindow, options.limit)
            with open(options.out, "wb") as f:
                f.write(png)
            print("wrote " + options.out)
            for key, name in (("n", "B01"), ("i", "B02"), ("Return", "B04")):
                if name != "B01":
                    box = run.next_box(name)
                run.answer(box, key, name)
            if run.finish() != 0:
                raise SystemExit("the program's exit code is not 0")
        except BaseException:
            run.abandon()
            raise


if __name__ == "__main__":
    main()
