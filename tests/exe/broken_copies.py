#!/usr/bin/python3
"""Makes broken copies of Boltomozg.exe, one fault each, and expects checkexe
to reject every one for that fault.

    broken_copies.py Boltomozg.exe
"""

import struct
import sys

import checkexe
from checkexe import (DYNAMIC_BASE, NX_COMPAT, RELOCS_STRIPPED, RT_GROUP_ICON, RT_ICON,
                      RT_MANIFEST, RT_VERSION, TABLE, load, resource, version_nodes)
from rejections import rejected

# Each offset below is a function of the clean file as pefile reads it, giving
# where in the file a patch goes.


def u16(offset, value):
    return lambda data, pe: struct.pack_into("<H", data, offset(pe), value)


def u32(offset, value):
    return lambda data, pe: struct.pack_into("<I", data, offset(pe), value)


def text(offset, value):
    def patch(data, pe):
        at = offset(pe)
        data[at:at + len(value)] = value

    return patch


def header(structure, field):
    return lambda pe: getattr(pe, structure).get_field_absolute_offset(field)


def relocation_directory(field):
    return lambda pe: pe.OPTIONAL_HEADER.DATA_DIRECTORY[5].get_field_absolute_offset(field)


def flags(structure, field, change):
    """A 16-bit field of flags, changed from its value in the clean file."""
    def patch(data, pe):
        value = change(getattr(getattr(pe, structure), field))
        struct.pack_into("<H", data, header(structure, field)(pe), value)

    return patch


def checksum_plus_one(data, pe):
    at = header("OPTIONAL_HEADER", "CheckSum")(pe)
    struct.pack_into("<I", data, at, pe.OPTIONAL_HEADER.CheckSum + 1)


def both(*patches):
    def patch(data, pe):
        for p in patches:
            p(data, pe)

    return patch


TYPE, LANGUAGE = 0, 2


def entry(kind, level):
    """A resource's directory entry at the type, name or language level."""
    return lambda pe: resource(pe, kind).entries[level].struct.get_file_offset()


def data_entry(kind, field):
    return lambda pe: resource(pe, kind).data_entry.get_field_absolute_offset(field)


def data(kind, plus=0):
    """A byte of the resource itself."""
    return lambda pe: pe.get_offset_from_rva(resource(pe, kind).data_entry.OffsetToData) + plus


def node(*path, field="start", plus=0):
    """A field of a version node, given by its key path."""

    def offset(pe):
        found = version_nodes(resource(pe, RT_VERSION).bytes)[("VS_VERSION_INFO",) + path]
        return data(RT_VERSION, getattr(found, field) + plus)(pe)

    return offset


def import_name(dll):
    def offset(pe):
        found, = [e for e in pe.DIRECTORY_ENTRY_IMPORT if e.dll == dll]
        return pe.get_offset_from_rva(found.struct.Name)

    return offset


STRINGS = ("StringFileInfo", TABLE)

# What is broken, how, and what the check must say about it.
CASES = [
    ("console subsystem", u16(header("OPTIONAL_HEADER", "Subsystem"), 3), "subsystem 3"),
    ("x86-64 machine", u16(header("FILE_HEADER", "Machine"), 0x8664), "machine 0x8664"),
    ("no DYNAMIC_BASE",
     flags("OPTIONAL_HEADER", "DllCharacteristics", lambda f: f & ~DYNAMIC_BASE),
     "no DYNAMIC_BASE"),
    ("no NX_COMPAT", flags("OPTIONAL_HEADER", "DllCharacteristics", lambda f: f & ~NX_COMPAT),
     "no NX_COMPAT"),
    ("no relocation directory", both(u32(relocation_directory("VirtualAddress"), 0),
                                     u32(relocation_directory("Size"), 0)),
     "no relocation directory"),
    ("relocations said to be stripped",
     flags("FILE_HEADER", "Characteristics", lambda f: f | RELOCS_STRIPPED),
     "relocations are stripped"),
    ("a time stamp", u32(header("FILE_HEADER", "TimeDateStamp"), 0x5F5E1000),
     "time stamp 0x5f5e1000"),
    ("a checksum off by one", checksum_plus_one, "checksum"),
    ("the icon filed as a manifest", u32(entry(RT_ICON, TYPE), RT_MANIFEST),
     "an embedded manifest"),
    ("version block under Russian", u32(entry(RT_VERSION, LANGUAGE), 0x0419),
     "(16, 1, 1049)], not exactly"),
    ("icon filed as a cursor", u32(entry(RT_ICON, TYPE), 1), "resources [(1, 1, 0),"),
    ("code page 1252 in the icon's data entry",
     u32(data_entry(RT_ICON, "CodePage"), 1252), "resource 3/1: code page 1252"),
    ("icon resolution 0", u32(data(RT_ICON, 24), 0), "icon header"),
    ("one mask bit set", u32(data(RT_ICON, 40 + 4096 + 64), 1), "icon mask"),
    ("group entry says 0 bits a pixel", u16(data(RT_GROUP_ICON, 12), 0), "icon group"),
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
    ("an import from outside the system", text(import_name(b"USER32.dll"), b"QSER32"),
     "imports ["),
]


def main():
    with open(sys.argv[1], "rb") as f:
        original = f.read()
    faults = checkexe.check(original)
    if faults:
        print("the exe itself does not pass the check:", *faults, sep="\n  ")
        return 1
    pe = load(original)
    missed = 0
    for name, patch, expected in CASES:
        copy = bytearray(original)
        patch(copy, pe)
        if not rejected(name, checkexe.check(bytes(copy)), expected):
            missed += 1
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
