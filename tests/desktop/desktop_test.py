#!/usr/bin/python3
"""The Linux program on a real X display (Xvfb), answered with xdotool."""
import os
import subprocess
import sys
import unittest

from processes import reaped
from xdisplay import XDisplay

PROGRAM = "build/linux/boltomozg"
SHOWBOX = "build/linux/tests/desktop/showbox"
TIMEOUT = 30


class Display(XDisplay):
    def next_box(self, seen, program, what, name="^Болтомозг$", by="--name"):
        """The id of a box window that was not there before, focused."""
        return self.next_window(seen, program, what, name, by)


class DesktopBoxes(unittest.TestCase):
    def test_a_conversation_with_real_keys(self):
        # Every step tells the right answer from a wrong one: a key that a
        # box should ignore, or a wrong way, leaves no new box to answer.
        keys = [("B01", ["Return"]), ("B05", ["Return"]),
                ("B06", ["Escape"]),            # Cancel, so B07 and not B09
                ("B07", ["Escape", "y"]),       # Esc does nothing on Yes/No
                ("B16", ["Escape", "alt+r"]),   # nor on Abort/Retry/Ignore
                ("B30", ["y"]), ("B19", ["Return"]),
                ("B20", ["Escape"])]            # Esc on OK is OK
        with Display() as display, reaped(subprocess.Popen(
                [PROGRAM], env=display.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                stderr=subprocess.PIPE)) as program:
            seen = set()
            for box, keys_to_press in keys:
                window = display.next_box(seen, program, box)
                self.assertEqual(display.xdotool("getwindowname", window), ["Болтомозг"], box)
                for key in keys_to_press:
                    display.xdotool("key", key)
            self.assertEqual(program.wait(TIMEOUT), 0)
            self.assertEqual(len(seen), len(keys))
            # The terminal was not used: the boxes were the desktop's.
            out, _ = program.communicate()
            self.assertEqual(out, b"")

    def test_the_caption_is_the_title_even_when_empty(self):
        with Display() as display:
            for caption in ("О программе", ""):
                with reaped(subprocess.Popen([SHOWBOX, caption, "текст", "0x41"],
                                             env=display.env, stdout=subprocess.PIPE,
                                             stderr=subprocess.PIPE)) as box:
                    window = display.next_box(set(), box, repr(caption), name="^boltomozg$",
                                              by="--classname")
                    title = subprocess.run(["xprop", "-id", window, "_NET_WM_NAME", "WM_NAME"],
                                           env=display.env, capture_output=True,
                                           text=True).stdout
                    quoted = '"' + caption + '"' if caption else ""
                    self.assertIn(f"_NET_WM_NAME(UTF8_STRING) = {quoted}\n", title)
                    display.xdotool("key", "Escape")
                    out, _ = box.communicate(timeout=TIMEOUT)
                    self.assertEqual(out, b"2\n", "Esc on OK/Cancel is Cancel")

    def test_a_lost_window_or_display_ends_the_run(self):
        # Another client destroys the box's window, or cuts the program's
        # connection: the box could not be shown (result 0), so the first
        # question ends the conversation, and the run ends normally.
        runs = ((SHOWBOX, "Болтомозг", "текст", "0x24"), (PROGRAM,))
        for how in ("windowclose", "windowkill"):
            for run in runs:
                with self.subTest(how=how, run=run[0]), Display() as display:
                    with reaped(subprocess.Popen(run, env=display.env, stdin=subprocess.DEVNULL,
                                                 stdout=subprocess.PIPE,
                                                 stderr=subprocess.PIPE)) as process:
                        display.xdotool(how, display.next_box(set(), process, how))
                        out, err = process.communicate(timeout=TIMEOUT)
                    self.assertEqual(process.returncode, 0, err)
                    if run[0] == SHOWBOX and how == "windowclose":
                        self.assertEqual(out, b"0\n")
                    else:
                        self.assertEqual(out, b"")  # no terminal boxes after it

    def test_a_display_that_cannot_be_opened_leaves_the_terminal(self):
        env = dict(os.environ, DISPLAY=":65000")
        env.pop("QT_QPA_PLATFORM", None)
        done = subprocess.run([PROGRAM], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=TIMEOUT)
        # No terminal either: no box could be shown, a normal end all the same.
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn(b"could not connect to display", done.stderr)


if __name__ == "__main__":
    if len(sys.argv) > 2:
        PROGRAM, SHOWBOX = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
