#!/usr/bin/python3
"""Makes broken copies of Boltomozg.exe, one fault each, and expects checkexe
to reject every one for that fault.

    broken_copies.py Boltomozg.exe
"""

import struct
import sys

import checkexe
from checkexe import RT_GROUP_ICON, RT_ICON, RT_VERSION, TABLE, Image, version_nodes


def u16(offset, value):
    return lambda data, image: struct.pack_into("<H", data, offset(image), value)


def u32(offset, value):
    return lambda data, image: struct.pack_into("<I", data, offset(image), value)


def text(offset, value):
    def patch(data, image):
        at = offset(image)
        data[at:at + len(value)] = value

    return patch


def resource(kind, field, plus=0):
    return lambda image: image.resource(kind)[field] + plus


def node(*path, field="start", plus=0):
    """File offset of a field of a version node, given by its key path."""

    def offset(image):
        block = image.resource(RT_VERSION)
        found = version_nodes(block["bytes"])[("VS_VERSION_INFO",) + path]
        return block["at"] + getattr(found, field) + plus

    return offset


def import_name(dll):
    return lambda image: dict(image.imports())[dll]


STRINGS = ("StringFileInfo", TABLE)

# What is broken, how, and what the check must say about it.
CASES = [
    ("console subsystem", u16(lambda i: i.subsystem_at, 3), "subsystem 3"),
    ("x86-64 machine", u16(lambda i: i.machine_at, 0x8664), "machine 0x8664"),
    ("version block under Russian", u32(resource(RT_VERSION, "language_entry"), 0x0419),
     "resources ["),
    ("icon filed as a cursor", u32(resource(RT_ICON, "type_entry"), 1), "resources ["),
    ("code page 1252 in the icon's data entry",
     u32(resource(RT_ICON, "data_entry", 8), 1252), "code page 1252"),
    ("icon resolution 0", u32(resource(RT_ICON, "at", 24), 0), "icon header"),
    ("one mask bit set", u32(resource(RT_ICON, "at", 40 + 4096 + 64), 1), "icon mask"),
    ("group entry says 0 bits a pixel", u16(resource(RT_GROUP_ICON, "at", 12), 0),
     "icon group"),
    ("ProductName length 9", u16(node(*STRINGS, "ProductName", plus=2), 9),
     "ProductName: value length 9"),
    ("Comments length without its padding", u16(node(*STRINGS, "Comments"), 158),
     "Comments: total length 158, not 160"),
    ("padding after the root's key", u16(node(plus=38), 0x2020), "padding bytes"),
    ("fixed file version 2.7", u32(node(field="value_at", plus=8), 0x00020007),
     "fixed info"),
    ("FileVersion 2.6.0.1", text(node(*STRINGS, "FileVersion", field="value_at", plus=12),
                                 "1".encode("utf-16-le")), "FileVersion: '2.6.0.1'"),
    ("string table 041904E3", text(node(*STRINGS, plus=20), "3".encode("utf-16-le")),
     "041904E4: missing"),
    ("Translation code page 1251",
     u16(node("VarFileInfo", "Translation", field="value_at", plus=2), 0x04E3), "Translation"),
    ("an import from outside the system", text(import_name("USER32.dll"), b"QSER32"),
     "imports ["),
]


def main():
    with open(sys.argv[1], "rb") as f:
        original = f.read()
    faults = checkexe.check(original)
    if faults:
        print("the exe itself does not pass the check:", *faults, sep="\n  ")
        return 1
    image = Image(original)
    missed = 0
    for name, patch, expected in CASES:
        copy = bytearray(original)
        patch(copy, image)
        faults = checkexe.check(bytes(copy))
        matching = [f for f in faults if expected in f]
        if matching:
            print(f"rejected: {name}: {matching[0]}")
        else:
            missed += 1
            print(f"NOT REJECTED FOR {expected!r}: {name}", *faults, sep="\n  ")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
