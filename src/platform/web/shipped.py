#!/usr/bin/python3
"""The page's files as the page ships them, without the comments, which are
for the sources' readers (a tenth of the page's bytes): several scripts
joined into one, in order; the stylesheet and the small script that starts
the program's download inside the page itself.

    shipped.py --out DIR/page.js --inline page/page.css --inline page/download.js \
        words.js page/dialog.js page/page.js
    shipped.py --out DIR/page.css page/page.css
    shipped.py --out DIR/index.html --inline page/page.css --inline page/download.js \
        page/index.html

A script loses its lines that hold nothing but a // comment; a comment
after code stays. A stylesheet loses its /* */ comments. A page loses its
<!-- --> comments. Empty lines go too, and every line's indentation, which
means nothing in any of them: a script with a template literal over several
lines, whose lines would lose it, is refused.

Each --inline file goes into the page in place of the page's one link to
it (<link rel="stylesheet" href="NAME">, <script src="NAME"></script>),
which saves the page a request before its first box; in a script,
@SHA256:NAME@ becomes the digest of the element's text as a
Content-Security-Policy source ('sha256-...'), so that the page's policy
allows those and nothing else written into the page."""

import argparse
import base64
import hashlib
import os
import re
import sys

# The comments of a stylesheet and of a page, which may span lines.
COMMENTS = {".css": re.compile(r"/\*.*?\*/", re.S), ".html": re.compile(r"<!--.*?-->", re.S)}


def shipped(path, text):
    comment = COMMENTS.get(os.path.splitext(path)[1])
    if comment:
        lines = comment.sub("", text).splitlines(True)
    else:
        lines = [line for line in text.splitlines(True) if not line.lstrip().startswith("//")]
        spanning = [line.strip() for line in lines if line.count("`") % 2]
        if spanning:
            sys.exit(f"{path}: a template literal over several lines: {spanning[0]}")
    return "".join(line.lstrip(" \t") for line in lines if line.strip())


def read(path):
    with open(path, encoding="utf-8") as f:
        return shipped(path, f.read())


def element(path):
    """The page's link to the file, the element that holds it instead, and
    that element's text, which the policy's digest is taken over."""
    name, text = os.path.basename(path), "\n" + read(path)
    if path.endswith(".css"):
        return f'<link rel="stylesheet" href="{name}">', f"<style>{text}</style>", text
    return f'<script src="{name}"></script>', f"<script>{text}</script>", text


def with_inlined(out, text, paths):
    """The page with the files in it, or a script with their digests."""
    for path in paths:
        link, held, inner = element(path)
        if out.endswith(".html"):
            place, value = link, held
        else:
            digest = base64.b64encode(hashlib.sha256(inner.encode()).digest()).decode()
            place, value = f"@SHA256:{os.path.basename(path)}@", f"sha256-{digest}"
        if text.count(place) != 1:
            sys.exit(f"{out}: not one {place}")
        text = text.replace(place, value)
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--inline", action="append", default=[],
                        help="a stylesheet or script that the page holds")
    parser.add_argument("files", nargs="+", help="the sources, in the order they run")
    args = parser.parse_args()
    parts = []
    for path in args.files:
        text = read(path)
        parts.append(text if text.endswith("\n") or not text else text + "\n")
    text = "".join(parts)
    text = with_inlined(args.out, text, args.inline)
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
