#!/usr/bin/python3
"""The page's files as the page ships them, without the comments, which are
for the sources' readers (a tenth of the page's bytes): several scripts
joined into one, in order; the stylesheet inside the page itself.

    shipped.py --out DIR/page.js --style page/page.css words.js page/dialog.js page/page.js
    shipped.py --out DIR/page.css page/page.css
    shipped.py --out DIR/index.html --style page/page.css page/index.html

A script loses its lines that hold nothing but a // comment; a comment
after code stays, as does every line of a template literal (the sources
write none that starts with //). A stylesheet loses its /* */ comments.
A page loses its <!-- --> comments. Empty lines go too.

With --style, the page's link to that stylesheet becomes a <style> element
holding it (one request less before the first box), and a script's
@STYLE@ becomes that element's text's digest, as a Content-Security-Policy
source ('sha256-...'): the page's policy allows that style and no other."""

import argparse
import base64
import hashlib
import os
import re
import sys

CSS_COMMENT = re.compile(r"/\*.*?\*/", re.S)
HTML_COMMENT = re.compile(r"<!--.*?-->", re.S)


def shipped(path, text):
    if path.endswith((".css", ".html")):
        text = (CSS_COMMENT if path.endswith(".css") else HTML_COMMENT).sub("", text)
        kept = (line for line in text.splitlines(True) if line.strip())
    else:
        kept = (line for line in text.splitlines(True)
                if line.strip() and not line.lstrip().startswith("//"))
    return "".join(kept)


def read(path):
    with open(path, encoding="utf-8") as f:
        return shipped(path, f.read())


def with_style(out, text, style_path):
    """The page with the stylesheet in it, or a script with its digest."""
    style = "\n" + read(style_path)
    if out.endswith(".html"):
        link = f'<link rel="stylesheet" href="{os.path.basename(style_path)}">'
        if text.count(link) != 1:
            sys.exit(f"{out}: not one {link}")
        return text.replace(link, f"<style>{style}</style>")
    if text.count("@STYLE@") != 1:
        sys.exit(f"{out}: not one @STYLE@")
    digest = base64.b64encode(hashlib.sha256(style.encode()).digest()).decode()
    return text.replace("@STYLE@", f"sha256-{digest}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--style", help="the stylesheet that the page holds")
    parser.add_argument("files", nargs="+", help="the sources, in the order they run")
    args = parser.parse_args()
    parts = []
    for path in args.files:
        text = read(path)
        parts.append(text if text.endswith("\n") or not text else text + "\n")
    text = "".join(parts)
    if args.style:
        text = with_style(args.out, text, args.style)
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
