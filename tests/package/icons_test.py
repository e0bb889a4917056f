#!/usr/bin/python3
"""The icons that the build draws for a desktop: one at every size a desktop
asks for, and each legible at its size: the speech bubble's three dots stay
three dots, apart from each other and from the bubble's outline, where a
picture scaled down would smear them into one bar.

    icons_test.py ICONS_DIR    (the build's res/icons: SIZE/boltomozg.png)
"""
import os
import struct
import sys
import unittest
import zlib

ICONS = sys.argv.pop(1) if len(sys.argv) > 1 else "build/linux/res/icons"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def read_png(path):
    """Rows of (red, green, blue, alpha): the 8-bit RGBA, unfiltered PNG that
    drawicon.py writes (anything else fails here)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: not a PNG"
    chunks, at = {}, 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks[kind] = chunks.get(kind, b"") + data[at + 8:at + 8 + length]
        at += 12 + length
    width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    assert (depth, colour) == (8, 6), f"{path}: not 8-bit RGBA"
    raw = zlib.decompress(chunks[b"IDAT"])
    stride = 1 + 4 * width
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        assert line[0] == 0, f"{path}: row {y} is filtered"
        rows.append([tuple(line[1 + 4 * x:5 + 4 * x]) for x in range(width)])
    return width, height, rows


def dots_in(row):
    """How the row reads across the bubble: its runs of light (W) and dark (D)
    opaque pixels, with the see-through ones and the brain's pink left out."""
    runs = ""
    for r, g, b, a in row:
        if a < 128 or (r > 200 and g < 200):  # outside the bubble, or the brain
            kind = "-"
        else:
            kind = "W" if r + g + b > 3 * 160 else "D"
        if not runs or runs[-1] != kind:
            runs += kind
    return runs


class Icons(unittest.TestCase):
    def test_every_size_is_there_and_its_bubble_has_three_dots(self):
        for size in SIZES:
            with self.subTest(size=size):
                width, height, rows = read_png(os.path.join(ICONS, str(size), "boltomozg.png"))
                self.assertEqual((width, height), (size, size))
                # The bubble is in the top right, the dots on one row.
                readings = [dots_in(row[size * 3 // 8:]) for row in rows[:size // 2]]
                self.assertTrue(any("DWDWDWDWD" in reading for reading in readings),
                                "no row crosses outline, three dots and outline, each apart:\n"
                                + "\n".join(readings))


if __name__ == "__main__":
    unittest.main()
