#!/usr/bin/python3
"""The Qt boxes as a screen reader hears them over AT-SPI, once the desktop's
accessibility bus says that a screen reader runs (org.a11y.Status, as a
screen reader sets it; no variable of the program's): an alert named by the
caption, the text, the icon named by its meaning in the words of the
terminal's boxes, the buttons in order with their letters as Alt+letter,
the first the default and focused; all in the box's language, its table's
(WORDS/*.tsv, read by WORDS/words.py) under its locale, and for a language
written from right to left the first button on the right of the screen.
Runs itself on a session bus of its own (dbus-run-session).

    screenreader_test.py SHOWBOX WORDS TABLE
"""
import os
import subprocess
import sys
import time
import unittest

import conversation_table as ct
import wordtables
from processes import reaped

SHOWBOX, WORDS, TABLE = sys.argv[1:4] if len(sys.argv) > 3 else (
    "build/linux/tests/desktop/showbox", "src/words", "tests/conversation.tsv")
del sys.argv[1:4]
TIMEOUT = 30
CAPTION, TEXT = "Болтомозг", "Вы хакер?"
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# (the box's style word, the language's tag): every style word of the
# conversation in English; in the others every button set, each with another
# icon, round again where the sets are more. German, Japanese (its letters in
# parentheses), Hebrew and Arabic (right to left; Arabic's No without a
# letter of its own), Russian.
ICONS = sorted(ct.ICONS)
BOXES = [(style, "en") for style in sorted({entry.style for entry in ct.load(TABLE).values()})]
BOXES += [(buttons | ICONS[number % len(ICONS)], tag) for tag in ("de", "ja", "he", "ar", "ru")
          for number, buttons in enumerate(sorted(ct.BUTTON_SETS))]


class ScreenReader(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, Gio, GLib
        cls.Atspi, cls.GLib = Atspi, GLib
        cls.launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"],
                                        stdin=subprocess.DEVNULL)
        cls.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        deadline = time.monotonic() + TIMEOUT
        while not cls.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "NameHasOwner", "(s)", ("org.a11y.Bus",))[0]:
            if time.monotonic() > deadline:
                raise RuntimeError(f"no accessibility bus within {TIMEOUT} s")
            time.sleep(0.01)  # polling the bus for the launcher's name
        # What a screen reader says when it starts.
        for name in ("IsEnabled", "ScreenReaderEnabled"):
            cls.call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                     "(ssv)", ("org.a11y.Status", name, GLib.Variant("b", True)))

    @classmethod
    def call(cls, service, path, interface, method, signature, args):
        return cls.bus.call_sync(service, path, interface, method,
                                 cls.GLib.Variant(signature, args), None, 0, -1, None).unpack()

    @classmethod
    def tearDownClass(cls):
        cls.launcher.terminate()
        cls.launcher.wait(TIMEOUT)

    def alert(self, program):
        """The alert of the program's application, once it is shown."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            self.assertIsNone(program.poll(), "the box ended")
            desktop = self.Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                application = desktop.get_child_at_index(i)
                if application is None or application.get_name() != "boltomozg":
                    continue
                # Read afresh: nothing here dispatches the events that would
                # keep a cached part up to date.
                application.set_cache_mask(self.Atspi.Cache.NONE)
                application.clear_cache()
                for j in range(application.get_child_count()):
                    child = application.get_child_at_index(j)
                    # Whole once it is on screen with a button focused.
                    if child is not None and child.get_role() == self.Atspi.Role.ALERT and \
                            child.get_state_set().contains(self.Atspi.StateType.SHOWING) and \
                            any(p.get_role() == self.Atspi.Role.PUSH_BUTTON and
                                p.get_state_set().contains(self.Atspi.StateType.FOCUSED)
                                for p in self.everything(child)):
                        return child
            time.sleep(0.02)  # polling the registry for the new application
        raise AssertionError(f"no alert over AT-SPI within {TIMEOUT} s")

    def everything(self, accessible):
        yield accessible
        for i in range(accessible.get_child_count()):
            yield from self.everything(accessible.get_child_at_index(i))

    def test_each_box_tells_what_it_is(self):
        from xdisplay import XDisplay
        languages = wordtables.tables(WORDS)
        with XDisplay(reset=False) as display:
            for style, tag in BOXES:
                with self.subTest(style=hex(style), tag=tag):
                    if tag not in languages:
                        self.skipTest(f"no table {tag} here")
                    said, marked = languages[tag]
                    env = {k: v for k, v in display.env.items()
                           if k != "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"}
                    env.update(LANG=said["locale"], LANGUAGE="", LC_ALL="")
                    with reaped(subprocess.Popen([SHOWBOX, CAPTION, TEXT, hex(style)], env=env,
                                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                                 stderr=subprocess.PIPE)) as program:
                        alert = self.alert(program)
                        caption = alert.get_name()
                        parts = list(self.everything(alert))
                        roles = self.Atspi.Role
                        images = [p.get_name() for p in parts if p.get_role() == roles.IMAGE]
                        labels = [p.get_name() for p in parts if p.get_role() == roles.LABEL]
                        buttons = [(p.get_name(), p.get_state_set(), p.get_key_binding(0),
                                    p.get_extents(self.Atspi.CoordType.SCREEN).x)
                                   for p in parts if p.get_role() == roles.PUSH_BUTTON]
                    self.assertEqual(caption, CAPTION)
                    self.assertEqual(labels, [TEXT])
                    self.assertEqual(images, [said[ct.ICONS[style & ct.ICONMASK]]])
                    expected = list(marked[style & ct.TYPEMASK].values())
                    self.assertEqual([name for name, _, _, _ in buttons],
                                     [label.replace("&", "", 1) for label in expected])
                    self.assertEqual([keys for _, _, keys, _ in buttons],
                                     ["Alt+" + wordtables.marked_letter(label).upper()
                                      for label in expected])
                    places = [x for _, _, _, x in buttons]
                    self.assertEqual(places, sorted(places, reverse=said["direction"] == "rtl"),
                                     "the first button on the left, or on the right where the "
                                     "language is written from the right")
                    for i, (name, states, _, _) in enumerate(buttons):
                        for state in (self.Atspi.StateType.IS_DEFAULT,
                                      self.Atspi.StateType.FOCUSED):
                            self.assertEqual(states.contains(state), i == 0, f"{name}: {state}")


if __name__ == "__main__":
    if os.environ.get("BOLTOMOZG_OWN_BUS") != "1":
        # A session bus of its own, for the accessibility bus and the boxes.
        os.environ["BOLTOMOZG_OWN_BUS"] = "1"
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, __file__,
                                       SHOWBOX, WORDS, TABLE, *sys.argv[1:]])
    unittest.main()
