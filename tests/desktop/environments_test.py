#!/usr/bin/python3
"""Where the Linux program's boxes go, environment by environment: Qt boxes on
an X display, terminal boxes on a pseudo-terminal, or one line on standard
error that says why nothing can be shown. A Qt platform named in
QT_QPA_PLATFORM is used only where it surely starts; whatever the
environment, with standard descriptors closed too, the run ends with exit
code 0 and never aborts inside Qt. A Wayland session counts only where a
compositor answers on its socket and Qt has its platform plugin; a peer that
closes, says nothing or says junk is no display (its peers in
tests/support/fakewayland.py; the deadlines of silent X peers and stale
locks in deadlines_test.py).

    environments_test.py PROGRAM
"""
import os
import select
import subprocess
import sys
import tempfile
import unittest

from environmentrun import LINE, QT, TERMINAL, TIMEOUT, EnvironmentTest, Run
from fakewayland import ANSWERS, ANSWERS_CLOSES, CLOSES, JUNK, SILENT, Peer, without_wayland_plugin
from xdisplay import XDisplay, unserved_number

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/linux/boltomozg"

# (what, display, QT_QPA_PLATFORM or a Wayland session, on a terminal, descriptors closed in the
# program, what it gives, what its one line on standard error says or None
# for no line). Displays: "x" a served one, "x.N" its screen N, which it
# lacks, "unserved" a number that no server holds, None no DISPLAY.
CASES = (
    ("an X display", "x", None, True, (), QT, None),
    ("xcb named", "x", "xcb", True, (), QT, None),
    ("xcb named, with its options", "x", "xcb:nomitshm", True, (), QT, None),
    ("an unknown platform, then xcb", "x", "nonsense;xcb", True, (), QT, None),
    ("Wayland without a compositor, then xcb", "x", "wayland;xcb", True, (), QT, None),
    ("an unknown platform", "x", "nonsense", True, (), TERMINAL, "QT_QPA_PLATFORM=nonsense"),
    ("a name that starts as xcb's", "x", "xcbfoo", True, (), TERMINAL, "QT_QPA_PLATFORM=xcbfoo"),
    ("eglfs", "x", "eglfs", True, (), TERMINAL, "QT_QPA_PLATFORM=eglfs"),
    ("linuxfb", "x", "linuxfb", True, (), TERMINAL, "QT_QPA_PLATFORM=linuxfb"),
    ("Wayland without a compositor", "x", "wayland", True, (), TERMINAL,
     "QT_QPA_PLATFORM=wayland"),
    ("Wayland with a socket nobody serves", None, "wayland-stale", True, (), TERMINAL,
     "QT_QPA_PLATFORM=wayland"),
    ("a Wayland session whose compositor has gone", None, "stale session", True, (), TERMINAL,
     "the Wayland display wayland-stale cannot be opened"),
    ("the same beside an X display", "x", "stale session", True, (), QT, None),
    ("no display", None, None, True, (), TERMINAL, None),
    ("a display nobody serves", "unserved", None, True, (), TERMINAL, "cannot be opened"),
    ("a screen that the display lacks", "x.1", None, True, (), TERMINAL, "cannot be opened"),
    ("a screen that the display lacks, no terminal", "x.5", None, False, (), LINE,
     "cannot be opened, and there is no terminal"),
    ("a screen that the display lacks, xcb named", "x.1", "xcb", True, (), TERMINAL,
     "QT_QPA_PLATFORM=xcb"),
    ("no display and no terminal", None, None, False, (), LINE,
     "no display and no terminal"),
    ("a display nobody serves and no terminal", "unserved", None, False, (), LINE,
     "cannot be opened, and there is no terminal"),
    ("eglfs and no terminal", "x", "eglfs", False, (), LINE,
     "QT_QPA_PLATFORM=eglfs can start here, and there is no terminal"),
    ("standard input closed on a terminal", None, None, True, (0,), LINE,
     "no display and no terminal"),
    ("standard error closed, an X display", "x", None, False, (2,), QT, None),
    ("all three closed, an X display", "x", None, False, (0, 1, 2), QT, None),
    ("all three closed, no display", None, None, False, (0, 1, 2), LINE, None),
)

# (what, XDG_SESSION_TYPE, Wayland peer, Qt's Wayland plugin there, DISPLAY
# names the X display, QT_QPA_PLATFORM, on a terminal, what it gives, what
# its one line on standard error says or None).
PEER_CASES = (
    ("no Wayland plugin, X there", "wayland", ANSWERS, False, True, None, True, QT, None),
    ("no Wayland plugin, X there, no terminal", "wayland", ANSWERS, False, True, None, False,
     QT, None),
    ("no Wayland plugin, no X", "wayland", ANSWERS, False, False, None, True, TERMINAL,
     "Qt has no platform plugin for wayland"),
    ("no Wayland plugin, no X, no terminal", "wayland", ANSWERS, False, False, None, False,
     LINE, "Qt has no platform plugin for wayland, and there is no terminal"),
    ("no Wayland plugin, wayland named", "wayland", ANSWERS, False, True, "wayland", True,
     TERMINAL, "Qt has no platform plugin for wayland"),
    ("no Wayland plugin, wayland then xcb named", None, ANSWERS, False, True, "wayland;xcb",
     True, QT, None),
    ("a peer that closes", "wayland", CLOSES, True, False, None, True, TERMINAL,
     "cannot be opened"),
    ("a peer that closes, X there", "wayland", CLOSES, True, True, None, True, QT, None),
    ("a peer that closes, wayland named", None, CLOSES, True, False, "wayland", False, LINE,
     "QT_QPA_PLATFORM=wayland"),
    ("a peer that says junk", "wayland", JUNK, True, False, None, True, TERMINAL,
     "cannot be opened"),
    ("a peer that says junk, X there", "wayland", JUNK, True, True, None, True, QT, None),
    ("a peer that says nothing", "wayland", SILENT, True, False, None, True, TERMINAL,
     "cannot be opened"),
    ("a peer that says nothing, X there", "wayland", SILENT, True, True, None, True, QT, None),
    ("a peer that says nothing, no terminal", None, SILENT, True, False, None, False, LINE,
     "cannot be opened, and there is no terminal"),
    ("a peer gone after the probe", "wayland", ANSWERS_CLOSES, True, False, None, True, LINE,
     "the display went away as Qt connected"),
    ("a peer gone after the probe, wayland named", None, ANSWERS_CLOSES, True, False,
     "wayland", False, LINE, "the display went away as Qt connected"),
)

# (QT_QPA_PLATFORM, DISPLAY names the X display, the platform that Qt is
# given): the platforms without a screen, whose boxes nobody can see.
SCREENLESS = (
    ("offscreen", True, "offscreen"),
    ("minimal", True, "minimal"),
    ("offscreen:fontconfig", False, "offscreen"),
    ("xcb;offscreen", False, "offscreen"),
    ("nonsense;minimal", True, "minimal"),
)


class Environments(EnvironmentTest):
    def test_each_environment_gives_its_boxes_or_its_line(self):
        unserved, holders = unserved_number()
        for holder in holders:
            self.addCleanup(holder.close)
        with XDisplay(reset=False) as display:
            for what, where, platform, terminal, closed, gives, says in CASES:
                with self.subTest(what):
                    env = self.environment(where, display, unserved, platform)
                    run = Run(env, terminal, closed, [PROGRAM, "/?"])
                    self.check(display, run, what, closed, gives, says)

    def test_each_wayland_peer_and_plugin_gives_its_boxes_or_its_line(self):
        peer_socket = os.path.join(self.runtime.name, "wayland-peer")
        with XDisplay(reset=False) as display:
            for what, session, kind, plugin, with_x, platform, terminal, gives, says \
                    in PEER_CASES:
                with self.subTest(what), Peer(kind, peer_socket), \
                        tempfile.TemporaryDirectory() as folder:
                    env = self.environment("x" if with_x else None, display, None, platform)
                    env["WAYLAND_DISPLAY"] = "wayland-peer"
                    if session is not None:
                        env["XDG_SESSION_TYPE"] = session
                    argv = [PROGRAM, "/?"]
                    if not plugin:
                        argv = without_wayland_plugin(argv, folder)
                    self.check(display, Run(env, terminal, (), argv), what, (), gives, says)

    def test_the_platforms_without_a_screen_say_so(self):
        # Qt takes them and waits for keys that cannot come: the program
        # says so on one line, and keeps them for what uses them.
        with XDisplay(reset=False) as display:
            for platform, with_x, taken in SCREENLESS:
                with self.subTest(platform):
                    env = self.environment("x" if with_x else None, display, None, platform)
                    run = Run(env, False, (), [PROGRAM, "/?"])
                    try:
                        ready = select.select([run.process.stderr], [], [], TIMEOUT)[0]
                        self.assertTrue(ready, f"{platform}: nothing said in {TIMEOUT} s")
                        line = run.process.stderr.readline().decode()  # its first
                        # Qt's boxes: Qt's libraries mapped, nothing in the terminal.
                        with open(f"/proc/{run.process.pid}/maps") as f:
                            mapped = "libQt6Widgets" in f.read()
                        alive = run.process.poll() is None
                    finally:
                        run.process.terminate()
                        _, out, err = run.end()
                    self.assertRegex(line, f"^boltomozg: QT_QPA_PLATFORM={taken} shows the "
                                     "boxes on no screen", platform)
                    self.assertTrue(mapped and alive, f"{platform}: {line}{err}")
                    self.assertEqual(out, b"", platform)
                    self.assertNotIn("boltomozg:", err, platform)

    def test_a_display_that_refuses_says_so_once(self):
        # A server that takes only clients with its cookie: with the cookie,
        # Qt's box; without it, at once the terminal or the one line, and no
        # word of the server's own refusal, however often it was asked.
        folder = self.runtime.name
        cookie = os.path.join(folder, "cookie")
        with open(cookie, "wb"):
            pass
        with XDisplay(reset=False, auth=cookie) as display:
            subprocess.run(["xauth", "-f", cookie, "add", display.name, ".", os.urandom(16).hex()],
                           check=True, stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=TIMEOUT)
            without = os.path.join(folder, "no-cookie")
            with open(without, "wb"):
                pass
            for what, authority, terminal, gives in (
                    ("its cookie", cookie, False, QT),
                    ("no cookie", without, True, TERMINAL),
                    ("no cookie, no terminal", without, False, LINE)):
                with self.subTest(what):
                    env = self.environment("x", display, None, None)
                    env["XAUTHORITY"] = authority
                    says = None if gives == QT else f"the display {display.name} cannot be opened"
                    run = Run(env, terminal, (), [PROGRAM, "/?"])
                    self.check(display, run, what, (), gives, says)
                    self.assertEqual(len(run.err.splitlines()), 0 if says is None else 1,
                                     f"{what}: {run.err[:300]!r}")


if __name__ == "__main__":
    unittest.main()
