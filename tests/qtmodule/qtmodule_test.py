#!/usr/bin/python3
"""The Linux program and its Qt module (libboltomozg-qt.so). The program links
no Qt and loads the module only when a display opens: started without one, it
shows its first box in the terminal with no Qt library in its memory map,
whether the module is there or not. With a display and the module missing or
broken, it says why on one line of standard error and holds the conversation
in the terminal. Beside its module, in its build folder or installed, it
shows Qt boxes.

    qtmodule_test.py PROGRAM MODULE BUILD
"""
import os
import pty
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

from screen import Screen
from xdisplay import XDisplay

PROGRAM, MODULE, BUILD = sys.argv[1:4] if len(sys.argv) > 3 else (
    "build/linux/boltomozg", "build/linux/libboltomozg-qt.so", "build/linux")
del sys.argv[1:4]
GREETING = "Здравствуйте, можно с Вами познакомиться?"
TIMEOUT = 30


def without_display():
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    return dict(env, LANG="C.UTF-8", LC_ALL="", LANGUAGE="")


def qt_mapped(pid):
    """The Qt libraries and the module in a process's memory map."""
    with open(f"/proc/{pid}/maps") as f:
        paths = {line.split(maxsplit=5)[-1].strip() for line in f if "/" in line}
    return sorted(p for p in paths if "libQt" in p or "libboltomozg-qt" in p)


def mapped_end(elf):
    """Where the last of the segments that the loader maps ends in the file
    (a 64-bit ELF file's PT_LOAD headers); what lies after it, such as debug
    information, the loader never reads."""
    phoff, = struct.unpack_from("<Q", elf, 0x20)
    phentsize, phnum = struct.unpack_from("<HH", elf, 0x36)
    ends = []
    for i in range(phnum):
        kind, _, offset, _, _, filesz = struct.unpack_from("<IIQQQQ", elf, phoff + i * phentsize)
        if kind == 1:  # PT_LOAD
            ends.append(offset + filesz)
    return max(ends)


def needed(library):
    done = subprocess.run(["readelf", "-d", library], capture_output=True, text=True, check=True)
    return [line.split("[")[1].rstrip("]") for line in done.stdout.splitlines()
            if "(NEEDED)" in line]


class Started(Screen):
    """The program on a pseudo-terminal of its own; standard error apart."""

    def __init__(self, program, env):
        self.master, slave = pty.openpty()
        self.process = subprocess.Popen([program], stdin=slave, stdout=slave,
                                        stderr=subprocess.PIPE, env=env, start_new_session=True)
        os.close(slave)

    def end(self):
        """Ends the program; gives what it wrote to standard error."""
        self.process.terminate()
        _, err = self.process.communicate(timeout=TIMEOUT)
        os.close(self.master)
        return err.decode(errors="replace")


class QtModule(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def alone(self, module=None):
        """A copy of the program in a folder of its own, with `module` (the
        bytes of a file) as its module, or none."""
        bin_folder = os.path.join(self.folder.name, "bin")
        os.makedirs(bin_folder, exist_ok=True)
        program = shutil.copy(PROGRAM, bin_folder)
        if module is not None:
            with open(os.path.join(bin_folder, os.path.basename(MODULE)), "wb") as f:
                f.write(module)
        # Nothing where an installed module would be either.
        self.assertEqual(os.listdir(self.folder.name), ["bin"])
        return program

    def first_box_in_terminal(self, program, env, what):
        """Starts the program and waits for its first box in the terminal;
        gives what it wrote to standard error, checking meanwhile that no
        Qt library was mapped."""
        started = Started(program, env)
        try:
            started.expect(GREETING)
            self.assertEqual(qt_mapped(started.process.pid), [], what)
        finally:
            err = started.end()
        return err

    def test_the_program_links_no_qt_and_its_module_does(self):
        self.assertEqual([n for n in needed(PROGRAM) if "Qt" in n], [])
        self.assertIn("libQt6Widgets.so.6", needed(MODULE))

    def test_without_a_display_no_qt_is_mapped(self):
        for what, program in (("beside its module", PROGRAM),
                              ("without its module", self.alone())):
            with self.subTest(what):
                err = self.first_box_in_terminal(program, without_display(), what)
                self.assertEqual(err, "", what + ": nothing to say without a display")

    def test_with_a_display_a_missing_or_broken_module_falls_back_to_the_terminal(self):
        with open(MODULE, "rb") as f:
            module = f.read()
        # The module of a machine without Qt: a library that it needs is missing.
        no_qt = module.replace(b"libQt6Widgets.so.6\0", b"libQt6Widgetz.so.6\0")
        self.assertNotEqual(no_qt, module)
        with open(shutil.which("sh"), "rb") as f:
            no_library = f.read()  # an ELF file, but a program
        with open(os.path.realpath("/usr/lib/x86_64-linux-gnu/libxcb.so.1"), "rb") as f:
            no_table = f.read()
        cases = (
            ("missing", None, "the Qt module is not installed"),
            ("not an ELF file", b"#!/bin/sh\n" * 100, "invalid ELF header"),
            ("a program, not a library", no_library, "cannot dynamically load"),
            ("a library without the module's table", no_table, "has no BOLTOMOZGQTMODULE"),
            ("Qt not installed", no_qt, "libQt6Widgetz.so.6"),
            # The loader maps the segments that the headers describe: a file
            # cut short must not be handed to it.
            ("cut short, as head -c 20000 leaves it", module[:20000], "is cut short"),
            ("cut short half way through what is mapped",
             module[:mapped_end(module) // 2], "is cut short"),
            ("cut short within its headers", module[:100], "is cut short"),
        )
        with XDisplay() as display:
            for what, contents, why in cases:
                with self.subTest(what):
                    program = self.alone(contents)
                    err = self.first_box_in_terminal(program, display.env, what)
                    lines = err.splitlines()
                    self.assertEqual(len(lines), 1, f"{what}: {err!r}")
                    self.assertTrue(lines[0].startswith("boltomozg: "), lines[0])
                    self.assertIn(why, lines[0])
                    shutil.rmtree(os.path.dirname(program))

    def test_beside_its_module_it_shows_qt_boxes(self):
        stage = os.path.join(self.folder.name, "stage")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", "/opt/bolt"],
                       env=dict(os.environ, DESTDIR=stage), check=True,
                       stdout=subprocess.DEVNULL)
        installed = os.path.join(stage, "opt/bolt/bin", os.path.basename(PROGRAM))
        with XDisplay() as display:
            for what, program in (("in its build folder", PROGRAM), ("installed", installed)):
                with self.subTest(what):
                    process = subprocess.Popen([program], env=display.env,
                                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                               stderr=subprocess.PIPE)
                    try:
                        display.next_window(set(), process, what, "^Болтомозг$")
                        mapped = qt_mapped(process.pid)
                    finally:
                        process.terminate()
                        out, err = process.communicate(timeout=TIMEOUT)
                    self.assertEqual(out, b"", what + ": the terminal was not used")
                    self.assertNotIn(b"boltomozg:", err, what)
                    folder = os.path.dirname(os.path.realpath(program))
                    modules = [p for p in mapped if p.endswith("/" + os.path.basename(MODULE))]
                    self.assertEqual(len(modules), 1, mapped)
                    self.assertTrue(modules[0].startswith(os.path.dirname(folder) + "/"),
                                    f"{what}: {modules[0]} is not the program's own")
                    self.assertTrue(any("/libQt6Widgets.so" in p for p in mapped), mapped)


if __name__ == "__main__":
    unittest.main()
