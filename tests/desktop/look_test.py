#!/usr/bin/python3
"""The Qt boxes as desktops show them on a real X display: the buttons in
their order on every desktop, a window manager that offers no minimize or
maximize and closing only where the box can be closed, and the icons of the
desktop's icon theme where it has them.

    look_test.py SHOWBOX QT_TESTS
"""
import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

from Xlib import X
from Xlib import display as xlib

from picture import await_window_manager
from xdisplay import XDisplay

SHOWBOX = "build/linux/tests/desktop/showbox"
QT_TESTS = "build/linux/tests/qt/qt_tests"
TIMEOUT = 30

# A desktop's icon theme with three of the four icons, each of one colour
# found nowhere else on a box.
THEMED = {"dialog-question": (255, 0, 255), "dialog-information": (0, 255, 1),
          "dialog-warning": (1, 2, 250)}
ICONS = ((0x20, "dialog-question"), (0x40, "dialog-information"),
         (0x30, "dialog-warning"), (0x10, "dialog-error"))


def png(path, size, colour):
    """A PNG file of one colour."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data)))
    rows = b"".join(b"\0" + bytes(colour) * size for _ in range(size))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n"
                + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def icon_theme(folder):
    """The environment of a desktop whose settings name that theme."""
    theme = os.path.join(folder, "data", "icons", "boltomozg-test")
    os.makedirs(os.path.join(theme, "48x48", "status"))
    with open(os.path.join(theme, "index.theme"), "w") as f:
        f.write("[Icon Theme]\nName=boltomozg-test\nDirectories=48x48/status\n\n"
                "[48x48/status]\nSize=48\nType=Threshold\n")
    for name, colour in THEMED.items():
        png(os.path.join(theme, "48x48", "status", name + ".png"), 48, colour)
    config = os.path.join(folder, "config")
    os.mkdir(config)
    with open(os.path.join(config, "kdeglobals"), "w") as f:
        f.write("[Icons]\nTheme=boltomozg-test\n")
    return {"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5",
            "XDG_CONFIG_HOME": config,
            "XDG_DATA_DIRS": os.path.join(folder, "data") + ":/usr/share"}


class Box:
    """One box of showbox on the display, answered and ended by `close`."""

    def __init__(self, display, style, env=None):
        self.display = display
        self.process = subprocess.Popen(
            [SHOWBOX, "Болтомозг", "Текст", hex(style)], env=dict(display.env, **(env or {})),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.id = display.next_window(set(), self.process, hex(style), "^boltomozg$",
                                      by="--classname")
        self.window = display.x.create_resource_object("window", int(self.id))

    def allowed_actions(self):
        """What the window manager offers on the box, once it has said."""
        x = self.display.x
        allowed = x.intern_atom("_NET_WM_ALLOWED_ACTIONS")
        deadline = time.monotonic() + TIMEOUT
        while (said := self.window.get_full_property(allowed, X.AnyPropertyType)) is None:
            self.assertion(time.monotonic() < deadline, "the window manager never said")
            time.sleep(0.02)  # polling the server for the window manager's work
        return {x.get_atom_name(atom).removeprefix("_NET_WM_ACTION_") for atom in said.value}

    def colours(self):
        """The colours of the box's pixels, once it has stopped changing."""
        deadline = time.monotonic() + TIMEOUT
        last = None
        while True:
            geometry = self.window.get_geometry()
            pixels = self.window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap,
                                           0xFFFFFFFF).data
            if pixels == last:
                colours = {(p[2], p[1], p[0]) for p in
                           (pixels[i:i + 4] for i in range(0, len(pixels), 4))}
                if len(colours) > 1:  # drawn: a box not painted yet is of one colour
                    return colours
            self.assertion(time.monotonic() < deadline, "the box never stopped changing")
            last = pixels

    @staticmethod
    def assertion(holds, message):
        if not holds:
            raise AssertionError(message)

    def close(self):
        self.display.xdotool("key", "Return")
        out, _ = self.process.communicate(timeout=TIMEOUT)
        return out


class Display(XDisplay):
    def __enter__(self):
        super().__enter__()
        self.x = xlib.Display(self.name)
        return self

    def __exit__(self, *exc):
        self.x.close()
        return super().__exit__(*exc)


class DesktopLook(unittest.TestCase):
    def test_the_buttons_keep_their_order_on_every_desktop(self):
        # The Qt boxes' own tests, on X under each desktop's settings: some
        # turn a row of buttons around.
        with Display(reset=False) as display:
            for desktop in ("GNOME", "KDE", "XFCE", ""):
                with self.subTest(desktop=desktop):
                    env = dict(display.env, QT_QPA_PLATFORM="xcb", XDG_CURRENT_DESKTOP=desktop,
                               KDE_SESSION_VERSION="5")
                    done = subprocess.run(
                        [QT_TESTS, "--gtest_filter=QtBox.Shows*"], env=env,
                        stdin=subprocess.DEVNULL, capture_output=True, text=True,
                        timeout=TIMEOUT)
                    self.assertEqual(done.returncode, 0, done.stdout[-3000:])

    def test_the_window_manager_offers_what_the_box_can_do(self):
        # A window manager that follows the box's hints (metacity) says what
        # it offers on the box's title bar.
        with Display(reset=False) as display, tempfile.TemporaryDirectory() as home:
            manager = subprocess.Popen(
                ["metacity"], env=dict(display.env, HOME=home, GSETTINGS_BACKEND="memory"),
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            try:
                await_window_manager(display, manager)
                for style, closes in ((0x40, True), (0x41, True), (0x42, False), (0x24, False)):
                    with self.subTest(style=hex(style)):
                        box = Box(display, style)
                        offered = box.allowed_actions()
                        box.close()
                        self.assertFalse(offered & {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT",
                                                    "RESIZE", "FULLSCREEN"}, offered)
                        self.assertEqual("CLOSE" in offered, closes, offered)
                        self.assertIn("MOVE", offered)
            finally:
                manager.kill()
                manager.wait()

    def test_the_icons_come_from_the_desktops_theme(self):
        with Display(reset=False) as display, tempfile.TemporaryDirectory() as folder:
            theme = icon_theme(folder)
            for style, name in ICONS:
                for env in (theme, {}):
                    with self.subTest(icon=name, themed=bool(env)):
                        box = Box(display, style, env)
                        colours = box.colours()
                        self.assertEqual(box.close(), b"1\n")
                        shown = {n for n, colour in THEMED.items() if colour in colours}
                        self.assertEqual(shown, {name} & set(THEMED) if env else set())


if __name__ == "__main__":
    if len(sys.argv) > 2:
        SHOWBOX, QT_TESTS = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
