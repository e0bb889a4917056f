#!/usr/bin/python3
"""Where the Linux program's boxes go, environment by environment: Qt boxes on
an X display, terminal boxes on a pseudo-terminal, or one line on standard
error that says why nothing can be shown. A Qt platform named in
QT_QPA_PLATFORM is used only where it surely starts; whatever the
environment, with standard descriptors closed too, the run ends with exit
code 0 and never aborts inside Qt.

    environments_test.py PROGRAM
"""
import os
import pty
import socket
import subprocess
import sys
import tempfile
import unittest

from screen import Screen
from xdisplay import XDisplay, unserved_number

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/linux/boltomozg"
TIMEOUT = 30
ABOUT = "Версия 2.6.x64"  # the About box's text, in the terminal

# What a run gives: Qt's box on the display, the terminal's box, or no box
# and a line on standard error.
QT, TERMINAL, LINE = "Qt box", "terminal box", "the stderr line"

# (what, display, QT_QPA_PLATFORM or a Wayland session, on a terminal, descriptors closed in the
# program, what it gives, what its one line on standard error says or None
# for no line). Displays: "x" a served one, "unserved" a number that no
# server holds, None no DISPLAY.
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


def closing(fds):
    def close():
        for fd in fds:
            os.close(fd)
    return close


class Run(Screen):
    """The program showing its About box, on a pseudo-terminal of its own or
    with standard input on /dev/null; standard error apart."""

    def __init__(self, env, terminal, closed):
        self.master, slave = pty.openpty() if terminal else (None, None)
        self.process = subprocess.Popen(
            [PROGRAM, "/?"], stdin=slave if terminal else subprocess.DEVNULL,
            stdout=slave if terminal else subprocess.PIPE, stderr=subprocess.PIPE, env=env,
            start_new_session=True, preexec_fn=closing(closed))
        if terminal:
            os.close(slave)

    def end(self):
        """The exit code, standard output and standard error, once it ends;
        killed when it does not end in time."""
        try:
            out, err = self.process.communicate(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate()
            raise
        finally:
            if self.master is not None:
                os.close(self.master)
        return self.process.returncode, out or b"", err.decode(errors="replace")


class Environments(unittest.TestCase):
    def setUp(self):
        self.runtime = tempfile.TemporaryDirectory()  # a private one, as a session has
        self.addCleanup(self.runtime.cleanup)
        # A socket file whose server has gone.
        self.stale = os.path.join(self.runtime.name, "wayland-stale")
        with socket.socket(socket.AF_UNIX) as stale:
            stale.bind(self.stale)

    def environment(self, display, served, unserved, platform):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
        env.update(LANG="C.UTF-8", LC_ALL="", LANGUAGE="", XDG_RUNTIME_DIR=self.runtime.name)
        if display == "x":
            env["DISPLAY"] = served.name
        elif display == "unserved":
            env["DISPLAY"] = f":{unserved}"
        if platform == "stale session":  # Qt's platform left to the program
            env.update(XDG_SESSION_TYPE="wayland", WAYLAND_DISPLAY="wayland-stale")
        elif platform == "wayland-stale":
            env.update(QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY="wayland-stale")
        elif platform is not None:
            env.update(QT_QPA_PLATFORM=platform, WAYLAND_DISPLAY="wayland-0")
        return env

    def test_each_environment_gives_its_boxes_or_its_line(self):
        unserved, holders = unserved_number()
        for holder in holders:
            self.addCleanup(holder.close)
        with XDisplay(reset=False) as display:
            for what, where, platform, terminal, closed, gives, says in CASES:
                with self.subTest(what):
                    env = self.environment(where, display, unserved, platform)
                    run = Run(env, terminal, closed)
                    try:
                        if gives == QT:
                            display.next_window(set(), run.process, what, "^О программе$")
                            # The closed ones were opened on /dev/null before
                            # anything else could take their numbers.
                            opened = [os.readlink(f"/proc/{run.process.pid}/fd/{fd}")
                                      for fd in closed]
                            display.xdotool("key", "Return")
                        elif gives == TERMINAL:
                            run.expect(ABOUT)
                            run.press("\r")
                    except BaseException:
                        run.process.kill()
                        raise
                    finally:
                        code, out, err = run.end()
                    self.assertEqual(code, 0, f"{what}: {err}")
                    said = [line for line in err.splitlines() if line.startswith("boltomozg:")]
                    if gives == QT:
                        self.assertEqual(out, b"", what + ": nothing in the terminal")
                        self.assertEqual(opened, ["/dev/null"] * len(closed), what)
                    if says is None or 2 in closed:
                        self.assertEqual(said, [], what)
                    else:
                        self.assertEqual(len(said), 1, f"{what}: {err!r}")
                        self.assertIn(says, said[0], what)
                    if gives == LINE:
                        self.assertNotIn(ABOUT, out.decode(errors="replace"), what)


if __name__ == "__main__":
    unittest.main()
