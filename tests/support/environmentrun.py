"""The Linux program showing its About box in an environment of a test's
making, and what the run gave: Qt's box on the display, the terminal's box,
or no box and one line on standard error; exit code 0 before the deadline
in every case.

    class T(EnvironmentTest):
        ...
        self.check(display, Run(env, terminal, closed, [PROGRAM, "/?"]), ...)
"""
import os
import pty
import signal
import socket
import subprocess
import tempfile
import unittest

from screen import Screen

TIMEOUT = 30
ABOUT = "Версия 2.6.x64"  # the About box's text, in the terminal

# What a run gives: Qt's box on the display, the terminal's box, or no box
# and a line on standard error.
QT, TERMINAL, LINE = "Qt box", "terminal box", "the stderr line"


def closing(fds):
    def close():
        for fd in fds:
            os.close(fd)
    return close


class Run(Screen):
    """The program showing its About box, on a pseudo-terminal of its own or
    with standard input on /dev/null; standard error apart."""

    def __init__(self, env, terminal, closed, argv):
        self.master, slave = pty.openpty() if terminal else (None, None)
        self.process = subprocess.Popen(
            list(argv), stdin=slave if terminal else subprocess.DEVNULL,
            stdout=slave if terminal else subprocess.PIPE, stderr=subprocess.PIPE, env=env,
            start_new_session=True, preexec_fn=closing(closed))
        if terminal:
            os.close(slave)

    def kill(self):
        """Kills the run's whole session: a program under strace or unshare
        is not the process started, and would outlive it."""
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass  # ended already

    def end(self):
        """The exit code, standard output and standard error, once it ends;
        killed when it does not end in time."""
        try:
            out, err = self.process.communicate(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.kill()
            self.process.communicate()
            raise
        finally:
            if self.master is not None:
                os.close(self.master)
        self.err = err.decode(errors="replace")
        return self.process.returncode, out or b"", self.err


class EnvironmentTest(unittest.TestCase):
    """A run-time folder of the test's own, with the socket file of a
    Wayland display whose server has gone; each run's environment and what
    its run must give."""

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
        elif display is not None and display.startswith("x."):
            env["DISPLAY"] = served.name + display[1:]
        elif display == "unserved":
            env["DISPLAY"] = f":{unserved}"
        if platform == "stale session":  # Qt's platform left to the program
            env.update(XDG_SESSION_TYPE="wayland", WAYLAND_DISPLAY="wayland-stale")
        elif platform == "wayland-stale":
            env.update(QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY="wayland-stale")
        elif platform is not None:
            env.update(QT_QPA_PLATFORM=platform, WAYLAND_DISPLAY="wayland-0")
        return env

    def check(self, display, run, what, closed, gives, says):
        """That RUN gives what it should, says what it should, and ends with
        exit code 0 before the deadline."""
        try:
            if gives == QT:
                display.next_window(set(), run.process, what, "^О программе$")
                # The closed ones were opened on /dev/null before
                # anything else could take their numbers.
                opened = [os.readlink(f"/proc/{run.process.pid}/fd/{fd}") for fd in closed]
                display.xdotool("key", "Return")
            elif gives == TERMINAL:
                run.expect(ABOUT)
                run.press("\r")
        except BaseException:
            run.kill()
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
