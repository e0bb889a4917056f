#!/usr/bin/python3
"""Saves a picture of the greeting B01 as Wine draws it, for the README.

    screenshot.py --exe Boltomozg.exe --boxwatch boxwatch.exe --table conversation.tsv --out docs/wine-b01.png

The box is taken from the virtual display with Xlib's XGetImage and written
as an 8-bit RGB PNG; the picture is taken once it has stopped changing."""

import argparse
import ctypes
import os
import struct
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import conversation_table as ct  # noqa: E402
import winesession as ws  # noqa: E402


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as they are read here.
    _fields_ = [
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int),
        ("data", ctypes.POINTER(ctypes.c_ubyte)),
        ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int),
        ("red_mask", ctypes.c_ulong),
        ("green_mask", ctypes.c_ulong),
        ("blue_mask", ctypes.c_ulong),
    ]


def grab(display, window):
    """The window's pixels as rows of RGB bytes."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
    x.XGetImage.restype = ctypes.POINTER(XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError("cannot open the display " + display)
    try:
        root, left, top = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not x.XGetGeometry(connection, window, ctypes.byref(root), ctypes.byref(left), ctypes.byref(top),
                              ctypes.byref(width), ctypes.byref(height), ctypes.byref(border),
                              ctypes.byref(depth)):
            raise RuntimeError("no geometry for the window %#x" % window)
        image = x.XGetImage(connection, window, 0, 0, width.value, height.value, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise RuntimeError("cannot read the window %#x" % window)
        img = image.contents
        if img.bits_per_pixel != 32 or img.byte_order != 0:
            raise RuntimeError("unexpected pixel layout: %d bits, byte order %d" % (img.bits_per_pixel, img.byte_order))
        raw = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        rows = []
        for y in range(img.height):
            line = raw[y * img.bytes_per_line:y * img.bytes_per_line + 4 * img.width]
            rgb = bytearray(3 * img.width)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]  # B G R X
            rows.append(bytes(rgb))
        x.XFree(img.data)
        x.XFree(image)
        return rows
    finally:
        x.XCloseDisplay(connection)


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    height, width = len(rows), len(rows[0]) // 3
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    pixels = zlib.compress(b"".join(b"\0" + row for row in rows), 9)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b"")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--boxwatch", required=True)
    parser.add_argument("--table", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--limit", type=float, default=60.0, help="seconds to wait for a still picture")
    options = parser.parse_args()
    greeting = ct.load(options.table)["B01"]

    with ws.Session(options.boxwatch) as session:
        run = session.run("picture of B01", launch=(options.exe, '"%s"' % ws.windows_path(options.exe)))
        try:
            box = run.next_box("B01")
            if box.text != greeting.text or box.style != greeting.style:
                raise SystemExit("the first box is not the greeting: %r" % box.text)
            # Wine paints the box after showing it: take the picture once two
            # grabs in a row are the same.
            deadline = time.monotonic() + options.limit
            last, rows = None, grab(session.display, box.xwindow)
            while rows != last:
                if time.monotonic() > deadline:
                    raise SystemExit("the box did not stop changing within %g s" % options.limit)
                time.sleep(0.2)  # between two grabs of the picture
                last, rows = rows, grab(session.display, box.xwindow)
            with open(options.out, "wb") as f:
                f.write(png(rows))
            print("%s: %dx%d" % (options.out, len(rows[0]) // 3, len(rows)))
            for key, name in (("n", "B01"), ("i", "B02"), ("Return", "B04")):
                if name != "B01":
                    box = run.next_box(name)
                run.answer(box, key, name)
            if run.finish() != 0:
                raise SystemExit("the program's exit code is not 0")
        except BaseException:
            run.abandon()
            raise


if __name__ == "__main__":
    main()
