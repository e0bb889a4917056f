#!/usr/bin/python3
"""`make install` into a staging folder: the program, its desktop entry and
icons, its manual in English and in Russian where man finds each."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

BUILD = "build/linux"
ENTRY = "build/linux/boltomozg.desktop"  # as the build writes it


class Install(unittest.TestCase):
    def test_installs_the_program_entry_and_icons(self):
        with tempfile.TemporaryDirectory() as stage:
            subprocess.run(["cmake", "--install", BUILD, "--prefix", "/opt/bolt"],
                           env=dict(os.environ, DESTDIR=stage), check=True,
                           stdout=subprocess.DEVNULL)
            root = os.path.join(stage, "opt/bolt")
            self.assertTrue(os.access(os.path.join(root, "bin/boltomozg"), os.X_OK))

            entry = os.path.join(root, "share/applications/boltomozg.desktop")
            check = subprocess.run(["desktop-file-validate", entry], capture_output=True,
                                   text=True)
            self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
            self.assertEqual(check.stdout.strip(), "", "no warnings either")
            with open(entry, "rb") as installed, open(ENTRY, "rb") as source:
                text = installed.read()
                self.assertEqual(text, source.read(), "installed as the build wrote it")
            # What it names is what was installed beside it.
            fields = dict(line.split("=", 1) for line in text.decode().splitlines() if "=" in line)
            program = fields["Exec"].split()[0]
            self.assertTrue(os.access(os.path.join(root, "bin", program), os.X_OK), program)

            for size in (16, 22, 24, 32, 48, 64, 128, 256):
                icon = os.path.join(root, f"share/icons/hicolor/{size}x{size}/apps",
                                    fields["Icon"] + ".png")
                with open(icon, "rb") as f:
                    head = f.read(32)
                self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n", icon)
                width, height, depth, colour = struct.unpack(">IIBB", head[16:26])
                self.assertEqual((width, height), (size, size), icon)
                self.assertEqual((depth, colour), (8, 6), "8-bit RGBA: it has an alpha channel")

            # man's own lookup, by the language asked for.
            manuals = os.path.join(root, "share/man")
            for language, page in (("en", "man6/boltomozg.6"), ("ru", "ru/man6/boltomozg.6")):
                found = subprocess.run(["man", "-L", language, "-w", "boltomozg"],
                                       env=dict(os.environ, MANPATH=manuals),
                                       capture_output=True, text=True)
                self.assertEqual(found.stdout.strip(), os.path.join(manuals, page), found.stderr)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        BUILD = sys.argv.pop(1)
    if len(sys.argv) > 1:
        ENTRY = sys.argv.pop(1)
    unittest.main()
