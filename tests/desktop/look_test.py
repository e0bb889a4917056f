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
from processes import reap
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
    """One box of showbox on the display, answered and ended by `close`; in a
    `with` block, which ends its process on every way out."""

    def __init__(self, display, style, env=None):
        self.display = display
        self.process = subprocess.Popen(
            [SHOWBOX, "Болтомозг", "Текст", hex(style)], env=dict(display.env, **(env or {})),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def __enter__(self):
        try:
            self.id = self.display.next_window(set(), self.process, self.process.args[-1],
                                               "^boltomozg$", by="--classname")
        except BaseException:
            self.__exit__()
            raise
        self.window = self.display.x.create_resource_object("window", int(self.id))
        return self

    def __exit__(self, *exc):
        reap(self.process)

    def allowed_actions(self, manager):
        """What the window manager (the process `manager`) offers on the
        box, once it has said; fails when it ends first."""
        x = self.display.x
        allowed = x.intern_atom("_NET_WM_ALLOWED_ACTIONS")
        deadline = time.monotonic() + TIMEOUT
        while (said := self.window.get_full_property(allowed, X.AnyPropertyType)) is None:
            if manager.process.poll() is not None:
                raise AssertionError(manager.ended())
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


class WindowManager:
    """metacity on the display for the time of a `with` block, in a home of
    its own; what it says goes to a file, read when it ends too soon."""

    def __init__(self, display):
        self.display = display

    def __enter__(self):
        self.home = tempfile.TemporaryDirectory()
        self.said = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            ["metacity"], env=dict(self.display.env, HOME=self.home.name,
                                   GSETTINGS_BACKEND="memory"),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.said)
        try:
            await_window_manager(self.display, self.process)
        except BaseException:
            self.__exit__()
            raise
        return self

    def ended(self):
        self.said.seek(0)
        return (f"the window manager ended (code {self.process.returncode}): "
                + self.said.read().decode(errors="replace"))

    def __exit__(self, *exc):
        self.process.kill()
        self.process.wait()
        self.said.close()
        self.home.cleanup()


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
        # it offers on the box's title bar. A fresh one for each box:
        # metacity ends on an X error when a window is destroyed while it is
        # still unmanaging it, as a box's is when its program ends at once
        # after the answer, so it may not outlive the box.
        for style, closes in ((0x40, True), (0x41, True), (0x42, False), (0x24, False)):
            with self.subTest(style=hex(style)), Display(reset=False) as display, \
                    WindowManager(display) as manager, Box(display, style) as box:
                offered = box.allowed_actions(manager)
                self.assertFalse(offered & {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT",
                                            "RESIZE", "FULLSCREEN"}, offered)
                self.assertEqual("CLOSE" in offered, closes, offered)
                self.assertIn("MOVE", offered)
                box.close()

    def test_the_icons_come_from_the_desktops_theme(self):
        with Display(reset=False) as display, tempfile.TemporaryDirectory() as folder:
            theme = icon_theme(folder)
            for style, name in ICONS:
                for env in (theme, {}):
                    with self.subTest(icon=name, themed=bool(env)), \
                            Box(display, style, env) as box:
                        colours = box.colours()
                        self.assertEqual(box.close(), b"1\n")
                        shown = {n for n, colour in THEMED.items() if colour in colours}
                        self.assertEqual(shown, {name} & set(THEMED) if env else set())


if __name__ == "__main__":
    if len(sys.argv) > 2:
        SHOWBOX, QT_TESTS = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
