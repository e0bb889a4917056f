#!/usr/bin/python3
"""Writes the executable's version block, ready to be bound as resource type 16.

    mkversion.py --version 2.6.0.0 version.txt version.bin

version.txt holds the strings (key, tab, value; UTF-8), --version the four
numbers of the fixed file and product version. windres's own VERSIONINFO
statement leaves the padding after a value of odd length out of the node's
length; here every node's length covers its padding.
"""

import argparse
import struct
import sys

LANGUAGE = 0x0419  # Russian
CODE_PAGE = 0x04E4  # 1252, as the string table has always named it

BINARY, TEXT = 0, 1


def aligned(data):
    return data + bytes(-len(data) % 4)


def node(key, kind, value=b"", children=()):
    """One node: lengths, type, key, value and children, each part 4-aligned."""
    value_length = len(value) // 2 if kind == TEXT else len(value)
    data = aligned(bytes(6) + key.encode("utf-16-le") + b"\0\0")
    data = aligned(data + value) + b"".join(children)
    return struct.pack("<HHH", len(data), value_length, kind) + data[6:]


def text(value):
    return value.encode("utf-16-le") + b"\0\0"


def read_strings(path):
    strings = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            key, tab, value = line.partition("\t")
            if not tab or not key or not value or "\t" in value:
                sys.exit(f"{path}:{number}: expected a key, one tab and a value")
            if key in dict(strings):
                sys.exit(f"{path}:{number}: {key} given twice")
            strings.append((key, value))
    return strings


def fixed_info(version):
    a, b, c, d = version
    high, low = (a << 16) | b, (c << 16) | d
    return struct.pack(
        "<13I",
        0xFEEF04BD,  # signature
        0x00010000,  # structure version 1.0
        high, low,  # file version
        high, low,  # product version
        0x3F,  # all six flags are meaningful
        0,  # and none is set: a release build
        0x00040004,  # VOS_NT_WINDOWS32
        1,  # VFT_APP
        0,  # no subtype
        0, 0,  # no date
    )


def version_block(version, strings):
    table = node(f"{LANGUAGE:04X}{CODE_PAGE:04X}", TEXT,
                 children=[node(key, TEXT, text(value)) for key, value in strings])
    translation = node("Translation", BINARY, struct.pack("<HH", LANGUAGE, CODE_PAGE))
    return node("VS_VERSION_INFO", BINARY, fixed_info(version), [
        node("StringFileInfo", TEXT, children=[table]),
        node("VarFileInfo", TEXT, children=[translation]),
    ])


def parse_version(text):
    parts = text.split(".")
    if len(parts) != 4 or not all(p.isdigit() and int(p) < 65536 for p in parts):
        raise argparse.ArgumentTypeError(f"expected four numbers below 65536: {text}")
    return [int(p) for p in parts]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--version", type=parse_version, required=True)
    parser.add_argument("strings")
    parser.add_argument("output")
    args = parser.parse_args()
    block = version_block(args.version, read_strings(args.strings))
    with open(args.output, "wb") as f:
        f.write(block)
    return 0


if __name__ == "__main__":
    sys.exit(main())
