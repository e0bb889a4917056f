#!/usr/bin/python3
"""`make install` into a staging folder: the program, its desktop entry and icons."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

BUILD = "build/linux"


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
            with open(entry, encoding="utf-8") as f:
                fields = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
            self.assertEqual(fields["Name"], "Болтомозг")
            self.assertEqual(fields["Comment"], "Пародия на искусственный интеллект на основе "
                             "стандартных диалоговых запросов Windows.")
            self.assertEqual(fields["Categories"], "Game;")
            self.assertEqual(fields["Icon"], "boltomozg")

            for size in (32, 48, 64, 128, 256):
                icon = os.path.join(root, f"share/icons/hicolor/{size}x{size}/apps/boltomozg.png")
                with open(icon, "rb") as f:
                    head = f.read(32)
                self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n", icon)
                width, height, depth, colour = struct.unpack(">IIBB", head[16:26])
                self.assertEqual((width, height), (size, size), icon)
                self.assertEqual((depth, colour), (8, 6), "8-bit RGBA: it has an alpha channel")


if __name__ == "__main__":
    if len(sys.argv) > 1:
        BUILD = sys.argv.pop(1)
    unittest.main()
