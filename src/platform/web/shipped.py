#!/usr/bin/python3
"""The page's scripts and its stylesheet as the page ships them, without
the comments, which are for the sources' readers (a tenth of the page's
bytes): several scripts joined into one, in order.

    shipped.py --out DIR/page.js words.js page/dialog.js page/page.js
    shipped.py --out DIR/page.css page/page.css

A script loses its lines that hold nothing but a // comment; a comment
after code stays, as does every line of a template literal (the sources
write none that starts with //). A stylesheet loses its /* */ comments.
Empty lines go too."""

import argparse
import re
import sys

CSS_COMMENT = re.compile(r"/\*.*?\*/", re.S)


def shipped(path, text):
    if path.endswith(".css"):
        text = CSS_COMMENT.sub("", text)
        kept = (line for line in text.splitlines(True) if line.strip())
    else:
        kept = (line for line in text.splitlines(True)
                if line.strip() and not line.lstrip().startswith("//"))
    return "".join(kept)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("files", nargs="+", help="the sources, in the order they run")
    args = parser.parse_args()
    parts = []
    for path in args.files:
        with open(path, encoding="utf-8") as f:
            text = shipped(path, f.read())
        parts.append(text if text.endswith("\n") or not text else text + "\n")
    with open(args.out, "w", encoding="utf-8") as f:
        f.write("".join(parts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
