#!/usr/bin/python3
"""Writes the page's service worker from its template: the files it keeps
and the name of their cache, "boltomozg-VERSION-HASH", where HASH is taken
over the files' names and bytes. Another release, or a page rebuilt with
other bytes, gets another name, and the browser replaces the old worker.

    makeworker.py --template worker.js --version 2.6.0 --out DIR/worker.js DIR/index.html ...
"""

import argparse
import hashlib
import json
import os
import sys


def release_name(version, paths):
    digest = hashlib.sha256()
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        digest.update(f"{os.path.basename(path)}\0{len(data)}\0".encode())
        digest.update(data)
    return f"boltomozg-{version}-{digest.hexdigest()[:16]}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--template", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("files", nargs="+", help="the page's files, in the worker's folder")
    args = parser.parse_args()
    with open(args.template, encoding="utf-8") as f:
        text = f.read()
    names = [os.path.basename(path) for path in args.files]
    text = text.replace("@RELEASE@", release_name(args.version, args.files))
    text = text.replace("[/* @FILES@ */]", json.dumps(names))
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
