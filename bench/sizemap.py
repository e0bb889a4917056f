"""Where the bytes of a linked executable come from, read from the linker's
map file (ld -Map): the size of every input section that went into the
output, added up by library member, and who pulled each member in."""

import collections
import re

# An output section: ".text   0x00401000   0x2d400"
_OUTPUT = re.compile(r"^(\.\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)")
# An input section, its name on the same line or alone on the line before:
# " .text   0x00401000   0x4f0 /path/libstdc++.a(cp-demangle.o)"
_INPUT = re.compile(r"^ (\S+)?\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$")
_MEMBER = re.compile(r"([^/\s]+\.a)\(([^)]+)\)$")

# How the parts of a program built with the C++ run-time fall into groups:
# (group, library, members; None for every member of the library).
GROUPS = [
    ("demangler (__cxa_demangle; the default terminate handler calls it too)", "libstdc++.a",
     {"cp-demangle.o"}),
    ("std::string instantiations", "libstdc++.a",
     {"string-inst.o", "cow-string-inst.o", "sso_string.o", "random.o"}),
    ("standard exception classes (std::__throw_*)", "libstdc++.a",
     {"functexcept.o", "stdexcept.o", "cow-stdexcept.o", "snprintf_lite.o", "bad_alloc.o",
      "bad_array_new.o", "bad_cast.o", "bad_typeid.o", "functional.o"}),
    ("C++ exception support (throw, catch, terminate)", "libstdc++.a", None),
    ("unwinder (libgcc_eh)", "libgcc_eh.a", None),
    ("POSIX threads (winpthreads)", "libpthread.a", None),
    ("printf family (mingw pformat, gdtoa)", "libmingwex.a",
     {"lib32_libmingwex_a-mingw_pformat.o", "lib32_libmingwex_a-gdtoa.o",
      "lib32_libmingwex_a-misc.o", "lib32_libmingwex_a-dmisc.o", "lib32_libmingwex_a-gmisc.o",
      "lib32_libmingwex_a-mingw_vsnprintf.o", "lib32_libmingwex_a-mingw_matherr.o",
      "lib32_libmingwex_a-mingw_vfprintf.o", "lib32_libmingwex_a-mingw_vsprintf.o"}),
]
OWN = "the program's own code"
OWN_DATA = "the program's own texts and constants (.rdata)"
RESOURCES = "resources (icon, version block)"
REST = "C start-up, import tables, the rest"


class Map:
    def __init__(self, path):
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().split("\n")
        self.outputs = {}  # output section -> (address, size)
        self.members = collections.Counter()  # (library, member) or file -> bytes
        self.by_section = collections.Counter()  # (output section, file key) -> bytes
        self.pulled_by = {}  # (library, member) -> (referrer, symbol)
        start = next(i for i, line in enumerate(lines)
                     if line.startswith("Linker script and memory map"))
        self._read_pulls(lines[:start])
        self._read_sections(lines[start:])

    @staticmethod
    def key(name):
        member = _MEMBER.search(name)
        return (member.group(1), member.group(2)) if member else name.rsplit("/", 1)[-1]

    def _read_pulls(self, lines):
        # "lib.a(member.o)", then "referrer (symbol)" on the same line or
        # indented on the next.
        for i, line in enumerate(lines):
            if not line or line[0].isspace():
                continue
            member, _, referrer = line.partition(" ")
            found = _MEMBER.search(member)
            if not found:
                continue
            referrer = referrer.strip() or (lines[i + 1].strip() if i + 1 < len(lines) else "")
            referrer, _, symbol = referrer.partition(" (")
            if symbol:
                self.pulled_by[(found.group(1), found.group(2))] = (self.key(referrer), symbol[:-1])

    def _read_sections(self, lines):
        output = None
        for line in lines:
            match = _OUTPUT.match(line)
            if match:
                output = match.group(1)
                self.outputs[output] = (int(match.group(2), 16), int(match.group(3), 16))
                continue
            match = _INPUT.match(line)
            if match and not match.group(3).startswith("0x") and output is not None:
                size = int(match.group(2), 16)
                if size:
                    key = self.key(match.group(3))
                    self.members[key] += size
                    self.by_section[(output, key)] += size

    @staticmethod
    def group_of(key):
        library, member = key if isinstance(key, tuple) else (None, key)
        # The program's objects come loose or in CMake's objects.a of a target.
        if library is None or library == "objects.a" or library.startswith("libboltomozg"):
            if member.endswith(".res"):
                return RESOURCES
            if member.endswith((".obj", ".c.o", ".cpp.o")):
                return OWN
            return REST
        for group, lib, members in GROUPS:
            if library == lib and (members is None or member in members):
                return group
        return REST

    def groups(self):
        totals = collections.Counter()
        for (output, key), size in self.by_section.items():
            if output == ".rsrc":
                totals[RESOURCES] += size
            elif output == ".bss":
                continue  # takes no room in the file
            else:
                group = self.group_of(key)
                # The conversation's texts apart from the code that shows them.
                totals[OWN_DATA if group == OWN and output == ".rdata" else group] += size
        return totals


def name(key):
    return f"{key[0]}({key[1]})" if isinstance(key, tuple) else key
