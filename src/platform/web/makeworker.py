#!/usr/bin/python3
"""Writes the page's service worker from its template: the files it keeps,
each with the SHA-256 of its bytes, and the release's name,
"VERSION-HASH", where HASH is taken over the files' names and bytes.
Another release, or a page rebuilt with other bytes, gets another name, and
the browser replaces the old worker.

    makeworker.py --template worker.js --version 2.6.0 --out DIR/worker.js DIR/index.html ...
"""

import argparse
import hashlib
import json
import os
import sys


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--template", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("files", nargs="+", help="the page's files, in the worker's folder")
    args = parser.parse_args()
    with open(args.template, encoding="utf-8") as f:
        text = f.read()
    release = hashlib.sha256()
    digests = {}
    for path in args.files:
        with open(path, "rb") as f:
            data = f.read()
        name = os.path.basename(path)
        release.update(f"{name}\0{len(data)}\0".encode())
        release.update(data)
        digests[name] = hashlib.sha256(data).hexdigest()
    text = text.replace("@RELEASE@", f"{args.version}-{release.hexdigest()[:16]}")
    text = text.replace("{/* @FILES@ */}", json.dumps(digests))
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
