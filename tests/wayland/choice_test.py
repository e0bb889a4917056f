#!/usr/bin/python3
"""Which display the Linux program's Qt boxes take where a Wayland session and
an X display are both there: the kind that the session names first, X where
it names none; and a compositor that ends under a box ends the run normally.

    choice_test.py PROGRAM
"""
import subprocess
import sys
import unittest

from wayland import WaylandSession
from xdisplay import XDisplay

PROGRAM = "build/linux/boltomozg"
TIMEOUT = 30
ABOUT = "О программе"  # the About box's caption

# (what, XDG_SESSION_TYPE, whether DISPLAY names the X display, where the box goes)
CASES = (
    ("Wayland alone", None, False, "wayland"),
    ("Wayland alone, an X session named", "x11", False, "wayland"),
    ("both, a Wayland session", "wayland", True, "wayland"),
    ("both, an X session", "x11", True, "x"),
    ("both, no session type", None, True, "x"),
)


class Choice(unittest.TestCase):
    def start(self, env, args=()):
        return subprocess.Popen([PROGRAM, *args], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def test_the_session_and_the_displays_pick_the_platform(self):
        with WaylandSession() as session, XDisplay(reset=False) as x:
            for what, kind, with_x, goes in CASES:
                with self.subTest(what):
                    env = dict(session.env)
                    if with_x:
                        env["DISPLAY"] = x.name
                    if kind is not None:
                        env["XDG_SESSION_TYPE"] = kind
                    program = self.start(env, ["/?"])
                    try:
                        if goes == "wayland":
                            window = session.next_window(set(), program, what)
                            self.assertEqual(window["name"], ABOUT)
                            session.key("Return")
                        else:
                            x.next_window(set(), program, what, f"^{ABOUT}$")
                            x.xdotool("key", "Return")
                        out, err = program.communicate(timeout=TIMEOUT)
                    finally:
                        program.kill()
                    self.assertEqual(program.returncode, 0, err)
                    self.assertEqual(out, b"", err)

    def test_a_compositor_that_ends_ends_the_run(self):
        with WaylandSession() as session:
            program = self.start(session.env)
            try:
                session.next_window(set(), program, "the first box")
                session.stop_compositor()
                out, err = program.communicate(timeout=TIMEOUT)
            finally:
                program.kill()
            self.assertEqual(program.returncode, 0, err)
            self.assertEqual(out, b"", "no terminal boxes after it")


if __name__ == "__main__":
    if len(sys.argv) > 1:
        PROGRAM = sys.argv.pop(1)
    unittest.main()
