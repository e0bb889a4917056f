#!/usr/bin/python3
"""Checks Boltomozg.exe: headers, hardening, resources, icon, version block and
imports, as pefile reads them; the version block's nodes are walked here, since pefile
checks neither their lengths nor their padding.

    checkexe.py Boltomozg.exe [--icon res/boltomozg.ico]

Prints every fault found and exits with 1 if there is any.
"""

import argparse
import struct
import sys

import pefile

MACHINE_I386 = 0x014C
PE32_MAGIC = 0x010B
SUBSYSTEM_GUI = 2

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
# What the loader needs to place the image anywhere (ASLR) and keep its data
# out of execution (DEP).
DYNAMIC_BASE, NX_COMPAT = 0x0040, 0x0100
RELOCS_STRIPPED = 0x0001
ICON_SIZE = 4264
# Type, name, language and size of every resource, in directory order; None:
# the version block's size follows from its content.
RESOURCES = [(RT_ICON, 1, 0, ICON_SIZE), (RT_GROUP_ICON, "MAINICON", 0, 20),
             (RT_VERSION, 1, 0, None)]
# Reserved, type icon, one image: 32x32, more than 256 colours, one plane,
# 32 bits a pixel, the image's size and its id.
GROUP = struct.pack("<HHHBBBBHHIH", 0, 1, 1, 32, 32, 0, 0, 1, 32, ICON_SIZE, 1)
# Header size, width, height of colour image and mask, planes, bits, BI_RGB,
# image size, 100 pixels per metre each way, no palette.
ICON_HEADER = (40, 32, 64, 1, 32, 0, 4096, 100, 100, 0, 0)

FIXED_INFO = (0xFEEF04BD, 0x00010000, 0x00020006, 0, 0x00020006, 0, 0x3F, 0, 0x00040004, 1, 0,
              0, 0)
TABLE = "041904E4"
TRANSLATION = bytes.fromhex("1904E404")
# The strings in their order; None: the maker's own words, any one line.
STRINGS = [
    ("Comments", "Специальная 64-разрядная версия изначально 16-разрядной программы."),
    ("CompanyName", None),
    ("FileDescription",
     "Пародия на искусственный интеллект на основе стандартных диалоговых запросов Windows."),
    ("FileVersion", "2.6.0.0"),
    ("InternalName", "Boltomozg"),
    ("LegalCopyright", None),
    ("LegalTrademarks", None),
    ("OriginalFilename", "Boltomozg.exe"),
    ("ProductName", "Болтомозг"),
    ("ProductVersion", "2.6"),
]
# Value lengths counted by hand, in 16-bit characters with the final zero.
KNOWN_LENGTHS = {"ProductName": 10, "Comments": 67, "FileDescription": 86}
# No C run-time: the system alone.
DLLS = {"kernel32.dll", "user32.dll"}


def hexes(numbers):
    return " ".join(f"{n:#x}" for n in numbers) if numbers else numbers


class Bad(Exception):
    """The file cannot be read any further at this place."""


def align4(n):
    return (n + 3) & ~3


def load(data):
    """The file as pefile reads it: headers, sections, imports and resources."""
    pe = pefile.PE(data=data, fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY[name] for name in (
        "IMAGE_DIRECTORY_ENTRY_IMPORT", "IMAGE_DIRECTORY_ENTRY_RESOURCE",
        "IMAGE_DIRECTORY_ENTRY_BASERELOC")])
    return pe


def key(entry):
    """A resource directory entry's numeric id or its string name."""
    return entry.id if entry.name is None else str(entry.name)


class Resource:
    """One leaf of the resource tree: its type, name and language entries and its data."""

    def __init__(self, pe, entries):
        self.entries = entries
        self.type, self.name, self.language = (key(e) for e in entries)
        self.data_entry = entries[2].data.struct
        self.size = self.data_entry.Size
        self.bytes = pe.get_data(self.data_entry.OffsetToData, self.size)


def resources(pe):
    """Every leaf of the resource tree, in directory order."""
    leaves = []

    # pefile reads any tree; a loader looks for type, name and language, names
    # before ids.
    def walk(directory, path):
        named = directory.struct.NumberOfNamedEntries
        for i, entry in enumerate(directory.entries):
            if entry.name is not None and i >= named:
                raise Bad(f"string name {key(entry)!r} filed among the numeric ids")
            if entry.name is None and i < named:
                raise Bad(f"numeric id {entry.id} filed among the string names")
            if hasattr(entry, "directory"):
                if len(path) == 2:
                    raise Bad("resource tree deeper than type, name and language")
                walk(entry.directory, path + [entry])
            elif len(path) != 2:
                raise Bad(f"data entry at level {len(path) + 1} of the resource tree")
            else:
                leaves.append(Resource(pe, path + [entry]))

    if hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        walk(pe.DIRECTORY_ENTRY_RESOURCE, [])
    return leaves


def resource(pe, kind):
    found = [r for r in resources(pe) if r.type == kind]
    if len(found) != 1:
        raise Bad(f"{len(found)} resources of type {kind}, not 1")
    return found[0]


def imports(pe):
    """Names of the imported DLLs, in the file's order."""
    return [e.dll.decode("ascii", "replace") for e in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])]


class Node:
    """One node of the version block, as it stands in the bytes."""

    def __init__(self, block, start, limit):
        if start + 6 > limit:
            raise Bad(f"node at {start} runs past its parent")
        self.start = start
        self.total, self.value_length, self.kind = struct.unpack_from("<HHH", block, start)
        self.end = start + self.total
        if self.total < 6 or self.end > limit:
            raise Bad(f"node at {start}: total length {self.total} does not fit its parent")
        key_end = start + 6
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
            if key_end + 2 > self.end:
                raise Bad(f"node at {start}: key without its terminating zero")
        self.key = block[start + 6:key_end].decode("utf-16-le", "replace")
        self.value_at = align4(key_end + 2)
        size = self.value_length * (2 if self.kind == 1 else 1)
        self.value = block[self.value_at:self.value_at + size]
        if self.value_at + size > self.end:
            raise Bad(f"{self.key}: value runs past the node's end")
        self.children_at = align4(self.value_at + size)
        # The zero bytes after the key and after the value, up to the node's end.
        self.padding = (block[key_end + 2:self.value_at] +
                        block[self.value_at + size:min(self.children_at, self.end)])
        self.children = []
        at = self.children_at
        while at < self.end:
            child = Node(block, at, self.end)
            self.children.append(child)
            # As readers of the block do: the next sibling starts on 4 bytes
            # even when this one's length leaves its padding out.
            at = align4(child.end)

    def expected_total(self):
        """What the total length must be when it covers all padding."""
        head = align4(self.value_at - self.start)
        return head + align4(len(self.value)) + sum(c.expected_total() for c in self.children)

    def walk(self, path=()):
        path = path + (self.key,)
        yield path, self
        for child in self.children:
            yield from child.walk(path)


def version_nodes(block):
    return dict(Node(block, 0, len(block)).walk())


class Check:
    def __init__(self):
        self.faults = []

    def expect(self, ok, message):
        if not ok:
            self.faults.append(message)
        return ok

    def part(self, name, function, *args):
        """Runs one group of checks; a file that cannot be read is one fault."""
        try:
            function(*args)
        except (Bad, pefile.PEFormatError, struct.error, IndexError, ValueError,
                UnicodeDecodeError) as e:
            self.faults.append(f"{name}: cannot be read: {e}")


def check_headers(c, pe):
    machine, magic = pe.FILE_HEADER.Machine, pe.OPTIONAL_HEADER.Magic
    c.expect(machine == MACHINE_I386, f"machine {machine:#06x}, not i386 (0x014c)")
    c.expect(magic == PE32_MAGIC, f"optional header magic {magic:#06x}, not a 32-bit image")
    subsystem = pe.OPTIONAL_HEADER.Subsystem
    c.expect(subsystem == SUBSYSTEM_GUI, f"subsystem {subsystem}, not the Windows GUI (2)")


def check_hardening(c, pe):
    flags = pe.OPTIONAL_HEADER.DllCharacteristics
    c.expect(flags & DYNAMIC_BASE, f"DllCharacteristics {flags:#06x}: no DYNAMIC_BASE, so the "
             "image is always loaded at one address")
    c.expect(flags & NX_COMPAT, f"DllCharacteristics {flags:#06x}: no NX_COMPAT, so its data "
             "may run as code")
    relocations = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY[
        "IMAGE_DIRECTORY_ENTRY_BASERELOC"]]
    blocks = getattr(pe, "DIRECTORY_ENTRY_BASERELOC", [])
    c.expect(relocations.VirtualAddress and relocations.Size and blocks,
             "no relocation directory: the image cannot be moved where DYNAMIC_BASE puts it")
    c.expect(not pe.FILE_HEADER.Characteristics & RELOCS_STRIPPED,
             "the file header says that its relocations are stripped")
    stamp = pe.FILE_HEADER.TimeDateStamp
    c.expect(stamp == 0, f"time stamp {stamp:#x}, not 0: two builds would differ")
    stored, computed = pe.OPTIONAL_HEADER.CheckSum, pe.generate_checksum()
    c.expect(stored == computed, f"checksum {stored:#x}, computed {computed:#x}")


def check_resource_list(c, pe):
    found = resources(pe)
    c.expect(not any(r.type == RT_MANIFEST for r in found),
             "an embedded manifest (resource type 24): the manifest belongs beside the exe")
    listed = [(r.type, r.name, r.language) for r in found]
    c.expect(listed == [(t, n, lang) for t, n, lang, _ in RESOURCES],
             f"resources {listed}, not exactly the icon, MAINICON and the version block "
             "under language 0")
    for r in found:
        where = f"resource {r.type}/{r.name}"
        code_page, reserved = r.data_entry.CodePage, r.data_entry.Reserved
        c.expect(code_page == 0, f"{where}: code page {code_page} in its data entry")
        c.expect(reserved == 0, f"{where}: reserved field {reserved} in its data entry")
        c.expect(len(r.bytes) == r.size, f"{where}: data cut short by the file's end")
        for t, n, _, size in RESOURCES:
            if (t, n) == (r.type, r.name) and size is not None:
                c.expect(r.size == size, f"{where}: size {r.size}, not {size}")


def check_icon(c, pe, icon_file):
    data = resource(pe, RT_ICON).bytes
    header = struct.unpack_from("<IiiHHIIiiII", data)
    c.expect(header == ICON_HEADER, f"icon header {header}, not {ICON_HEADER}")
    pixels, mask = data[40:40 + 4096], data[40 + 4096:]
    c.expect(len(mask) == 128 and not any(mask), "icon mask is not 128 zero bytes")
    alpha = set(pixels[3::4])
    c.expect(0 in alpha, "icon has no transparent pixel")
    c.expect(255 in alpha, "icon has no opaque pixel")
    c.expect(any(0 < a < 255 for a in alpha), "icon has no soft edge (no partial alpha)")
    if icon_file:
        with open(icon_file, "rb") as f:
            committed = f.read()
        c.expect(committed[22:] == data, f"icon image differs from {icon_file}")

    group = resource(pe, RT_GROUP_ICON).bytes
    c.expect(group == GROUP, f"icon group {group.hex(' ')}, not {GROUP.hex(' ')}")


def check_version(c, pe):
    block = resource(pe, RT_VERSION).bytes
    nodes = version_nodes(block)
    root = nodes[("VS_VERSION_INFO",)] if ("VS_VERSION_INFO",) in nodes else None
    if not c.expect(root is not None, "version block's root is not VS_VERSION_INFO"):
        return
    c.expect(root.total == len(block),
             f"VS_VERSION_INFO length {root.total}, resource size {len(block)}")

    for path, node in nodes.items():
        name = "/".join(path)
        c.expect(node.start % 4 == 0, f"{name}: starts at {node.start}, not on 4 bytes")
        c.expect(node.total == node.expected_total(),
                 f"{name}: total length {node.total}, not {node.expected_total()}")
        c.expect(not any(node.padding), f"{name}: padding bytes are not zero")

    def shape(path, kind, value_length, children):
        node = nodes.get(path)
        name = "/".join(path)
        if not c.expect(node is not None, f"{name}: missing"):
            return None
        c.expect(node.kind == kind, f"{name}: type {node.kind}, not {kind}")
        c.expect(node.value_length == value_length,
                 f"{name}: value length {node.value_length}, not {value_length}")
        keys = [child.key for child in node.children]
        c.expect(keys == children, f"{name}: children {keys}, not {children}")
        return node

    root_path = ("VS_VERSION_INFO",)
    shape(root_path, 0, 52, ["StringFileInfo", "VarFileInfo"])
    fixed = struct.unpack("<13I", root.value) if len(root.value) == 52 else None
    c.expect(fixed == FIXED_INFO, f"fixed info {hexes(fixed)}, not {hexes(FIXED_INFO)}")

    strings_path = root_path + ("StringFileInfo",)
    shape(strings_path, 1, 0, [TABLE])
    table_path = strings_path + (TABLE,)
    shape(table_path, 1, 0, [key for key, _ in STRINGS])
    for key, expected in STRINGS:
        node = nodes.get(table_path + (key,))
        if node is None:
            continue
        value = node.value.decode("utf-16-le", "replace")
        c.expect(node.kind == 1, f"{key}: type {node.kind}, not text (1)")
        c.expect(value.endswith("\0") and "\0" not in value[:-1],
                 f"{key}: value is not one zero-terminated string")
        text = value[:-1]
        c.expect(node.value_length == len(text) + 1,
                 f"{key}: value length {node.value_length}, not {len(text) + 1}")
        if key in KNOWN_LENGTHS:
            c.expect(node.value_length == KNOWN_LENGTHS[key],
                     f"{key}: value length {node.value_length}, not {KNOWN_LENGTHS[key]}")
        if expected is None:
            c.expect(text.strip() != "" and "\n" not in text and "\r" not in text,
                     f"{key}: {text!r} is not one line of text")
        else:
            c.expect(text == expected, f"{key}: {text!r}, not {expected!r}")

    files_path = root_path + ("VarFileInfo",)
    shape(files_path, 1, 0, ["Translation"])
    translation = shape(files_path + ("Translation",), 0, 4, [])
    if translation is not None:
        c.expect(translation.value == TRANSLATION,
                 f"Translation {translation.value.hex(' ')}, not {TRANSLATION.hex(' ')}")
        language, code_page = struct.unpack("<HH", translation.value.ljust(4, b"\0"))
        c.expect(f"{language:04X}{code_page:04X}" == TABLE,
                 "Translation and the string table's key disagree")


def check_imports(c, pe):
    names = imports(pe)
    c.expect({n.lower() for n in names} == DLLS and len(names) == len(DLLS),
             f"imports {names}, not exactly KERNEL32 and USER32")
    delayed = [(d.VirtualAddress, d.Size) for d in pe.OPTIONAL_HEADER.DATA_DIRECTORY
               if d.name == "IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT"]
    c.expect(delayed in ([], [(0, 0)]), "the file has delay-loaded imports")


def check(data, icon_file=None):
    """All faults found in the file's bytes, as messages; empty when it is right."""
    c = Check()
    try:
        pe = load(data)
    except pefile.PEFormatError as e:
        return [f"not a PE file: {e}"]
    # What pefile had to skip or guess at while reading.
    c.faults += [f"pefile: {warning}" for warning in pe.get_warnings()]
    c.part("headers", check_headers, c, pe)
    c.part("hardening", check_hardening, c, pe)
    c.part("resources", check_resource_list, c, pe)
    c.part("icon", check_icon, c, pe, icon_file)
    c.part("version block", check_version, c, pe)
    c.part("imports", check_imports, c, pe)
    return c.faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("exe")
    parser.add_argument("--icon", help="the committed .ico whose image the exe must carry")
    args = parser.parse_args()
    with open(args.exe, "rb") as f:
        data = f.read()
    faults = check(data, args.icon)
    for fault in faults:
        print(f"{args.exe}: {fault}")
    if faults:
        return 1
    pe = load(data)
    print(f"{args.exe}: {len(data)} bytes, i386, GUI")
    for r in resources(pe):
        print(f"  resource type {r.type} name {r.name!r} language {r.language}: {r.size} bytes")
    print(f"  imports {', '.join(imports(pe))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
