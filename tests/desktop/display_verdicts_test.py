#!/usr/bin/python3
"""The program's display probe against Qt's own connection, on the same
DISPLAY, authority file and server: the program shows its Qt box exactly
where Qt connects and shows a window, and otherwise ends with its one line
on standard error; it never aborts, crashes or waits past its deadline where
Qt would. Qt's verdict comes from qtconnect, which makes Qt's application
and a window; its abort, crash or hang (ended at a deadline) is no box.

    display_verdicts_test.py PROGRAM QTCONNECT
"""
import concurrent.futures
import contextlib
import os
import resource
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from fakexserver import FakeXServer, setup
from xdisplay import XDisplay, unserved_number

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/linux/boltomozg"
QTCONNECT = sys.argv.pop(1) if len(sys.argv) > 1 else "build/linux/tests/desktop/qtconnect"
TIMEOUT = 30
# CPU time for one of Qt's runs: far more than a connection takes; a run
# that reads an endless authority file spins until it, or the deadline.
QT_CPU_SECONDS = 3
# Qt's runs at once: enough that those which hang do not hold up the rest.
QT_RUNS = 8
BOX, NONE = "a box", "no box"


def has_ipv6_loopback():
    """Whether this machine has ::1, which a container may lack."""
    try:
        with socket.socket(socket.AF_INET6) as probe:
            probe.bind(("::1", 0))
        return True
    except OSError:
        return False


# Where ::1 is not there, the IPv6 forms reach no server, for Qt too.
IPV6 = BOX if has_ipv6_loopback() else NONE

# The servers: an Xvfb on its local sockets that needs no cookie; one on TCP
# only (no socket file, no abstract socket) that needs its cookie; peers on
# a display's abstract socket that send a setup of their own and then say
# nothing (fakexserver).
LOCAL, TCP = "local", "TCP"
FAKES = {
    "a maximum request length of 0": setup(maximum_request_length=0),
    "only 12 bytes": setup(kept=4),
    "no screens": setup(screens=0),
    # The fixed part, the vendor, the format, the screen and its depth,
    # and not the depth's visual.
    "its visual cut off": setup(kept=32 + 4 + 8 + 40 + 8),
}

# XAUTHORITY: the TCP server's cookie, an entry for 127.0.0.2 by its address
# alone, a wrong cookie, no such file, an empty file, a folder, a FIFO or a
# device.
COOKIE, BY_ADDRESS, WRONG, MISSING, EMPTY, FOLDER, FIFO = (
    "its cookie", "its cookie by address", "a wrong cookie", "missing", "empty", "a folder",
    "a FIFO")

# (what, the server, DISPLAY with {n} for its number, XAUTHORITY, what Qt gives).
ROWS = (
    ("a local display, no authority file", LOCAL, ":{n}", MISSING, BOX),
    ("its screen 0", LOCAL, ":{n}.0", MISSING, BOX),
    ("the host unix", LOCAL, "unix:{n}", MISSING, BOX),
    ("the protocol unix", LOCAL, "unix/:{n}", MISSING, BOX),
    ("the protocol and the host unix", LOCAL, "unix/unix:{n}", MISSING, BOX),
    ("the protocol unix before a host", LOCAL, "unix/localhost:{n}", MISSING, BOX),
    ("the protocol tcp without a host", LOCAL, "tcp/:{n}", MISSING, NONE),
    ("the protocol inet without a host", LOCAL, "inet/:{n}", MISSING, NONE),
    ("an unknown protocol", LOCAL, "foo/:{n}", MISSING, NONE),
    ("an unknown protocol before the host unix", LOCAL, "host/unix:{n}", MISSING, NONE),
    ("an empty protocol", LOCAL, "/:{n}", MISSING, NONE),
    ("screen -1", LOCAL, ":{n}.-1", MISSING, NONE),
    ("screen -2", LOCAL, ":{n}.-2", MISSING, NONE),
    ("a screen that the display lacks", LOCAL, ":{n}.1", MISSING, NONE),
    ("an empty authority file", LOCAL, ":{n}", EMPTY, BOX),
    ("a folder as the authority file", LOCAL, ":{n}", FOLDER, BOX),
    ("/dev/null as the authority file", LOCAL, ":{n}", "/dev/null", BOX),
    ("/dev/zero as the authority file", LOCAL, ":{n}", "/dev/zero", NONE),
    ("/dev/urandom as the authority file", LOCAL, ":{n}", "/dev/urandom", NONE),
    ("a FIFO as the authority file", LOCAL, ":{n}", FIFO, NONE),
    ("no local socket: TCP to localhost", TCP, ":{n}", COOKIE, BOX),
    ("localhost", TCP, "localhost:{n}", COOKIE, BOX),
    ("the protocol tcp", TCP, "tcp/localhost:{n}", COOKIE, BOX),
    ("127.0.0.1", TCP, "127.0.0.1:{n}", COOKIE, BOX),
    ("the protocol inet", TCP, "inet/127.0.0.1:{n}", COOKIE, BOX),
    ("IPv6 in brackets", TCP, "[::1]:{n}", COOKIE, IPV6),
    ("the protocol inet6", TCP, "inet6/[::1]:{n}", COOKIE, IPV6),
    ("IPv6 without brackets", TCP, "::1:{n}", COOKIE, IPV6),
    ("no local socket: the host unix", TCP, "unix:{n}", COOKIE, NONE),
    ("no local socket: the protocol unix", TCP, "unix/:{n}", COOKIE, NONE),
    ("an unknown protocol before a host", TCP, "foo/localhost:{n}", COOKIE, NONE),
    ("no cookie", TCP, "localhost:{n}", EMPTY, NONE),
    ("a wrong cookie", TCP, "localhost:{n}", WRONG, NONE),
    ("a cookie for 127.0.0.2 by its address", TCP, "127.0.0.2:{n}", BY_ADDRESS, BOX),
    *((f"a setup with {fake}", fake, ":{n}", MISSING, NONE) for fake in FAKES),
)


def add_cookie(path, display, cookie):
    subprocess.run(["xauth", "-f", path, "add", display, ".", cookie], check=True,
                   stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)


def limited():
    """For Qt's runs: no core file of a crash, and a spinning run ended."""
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    resource.setrlimit(resource.RLIMIT_CPU, (QT_CPU_SECONDS, QT_CPU_SECONDS))


def qt_verdict(env):
    """What Qt gives on ENV, and how it ended."""
    try:
        done = subprocess.run([QTCONNECT], env=dict(env, QT_QPA_PLATFORM="xcb"),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT,
                              preexec_fn=limited)
    except subprocess.TimeoutExpired:
        return NONE, f"hung for {TIMEOUT} s"
    if done.returncode == 0 and done.stdout == b"shown\n":
        return BOX, "shown"
    ended = (f"signal {signal.Signals(-done.returncode).name}" if done.returncode < 0
             else f"code {done.returncode}")
    return NONE, f"{ended}: {done.stderr.decode(errors='replace')[:200]!r}"


class DisplayVerdicts(unittest.TestCase):
    def setUp(self):
        held = contextlib.ExitStack()
        self.addCleanup(held.close)
        folder = held.enter_context(tempfile.TemporaryDirectory())
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        self.base = {k: v for k, v in os.environ.items()
                     if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                  "XDG_SESSION_TYPE", "XAUTHORITY")}
        self.base.update(LANG="C.UTF-8", LC_ALL="", LANGUAGE="", XDG_RUNTIME_DIR=runtime)

        def path(name):
            return os.path.join(folder, name)
        self.authority = {MISSING: path("missing"), EMPTY: path("empty"), FOLDER: path("folder"),
                          FIFO: path("fifo"), COOKIE: path("cookie"),
                          BY_ADDRESS: path("by-address"), WRONG: path("wrong")}
        for name in (EMPTY, COOKIE, BY_ADDRESS, WRONG):
            open(self.authority[name], "wb").close()
        os.mkdir(self.authority[FOLDER])
        os.mkfifo(self.authority[FIFO])
        self.servers = {
            LOCAL: held.enter_context(XDisplay(reset=False)),
            TCP: held.enter_context(XDisplay(reset=False, auth=self.authority[COOKIE],
                                             listen=("tcp",))),
        }
        tcp = self.servers[TCP].name
        cookie = os.urandom(16).hex()
        add_cookie(self.authority[COOKIE], tcp, cookie)
        add_cookie(self.authority[BY_ADDRESS], f"127.0.0.2{tcp}", cookie)
        add_cookie(self.authority[WRONG], tcp, os.urandom(16).hex())
        self.numbers = {kind: int(display.name[1:]) for kind, display in self.servers.items()}
        for kind, fake in FAKES.items():
            self.numbers[kind], holders = unserved_number()
            for holder in holders:
                held.callback(holder.close)
            held.enter_context(FakeXServer(holders[1], fake))

    def environment(self, server, display, authority):
        return dict(self.base, DISPLAY=display.format(n=self.numbers[server]),
                    XAUTHORITY=self.authority.get(authority, authority))

    def program_verdict(self, env, server):
        """What the program gives on ENV without a terminal: its About box
        on the server's display, pressed away; or its end with one line on
        standard error. Fails where it ends otherwise or not in time."""
        run = subprocess.Popen([PROGRAM, "/?"], stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                               start_new_session=True)
        try:
            gives = BOX if self.box_shown(run, self.servers.get(server)) else NONE
            out, err = run.communicate(timeout=TIMEOUT)
        except BaseException:
            os.killpg(run.pid, signal.SIGKILL)
            run.communicate()
            raise
        err = err.decode(errors="replace")
        self.assertEqual(run.returncode, 0, err)
        said = [line for line in err.splitlines() if line.startswith("boltomozg:")]
        self.assertEqual(len(said), 0 if gives == BOX else 1, err)
        self.assertEqual(out, b"")
        return gives

    def box_shown(self, run, display):
        """Whether the About box comes on DISPLAY (then pressed away with
        Return) before RUN ends."""
        deadline = time.monotonic() + TIMEOUT
        while display is not None and run.poll() is None:
            self.assertLess(time.monotonic(), deadline, f"neither a box nor an end in {TIMEOUT} s")
            windows = display.xdotool("search", "--onlyvisible", "--name", "^О программе$")
            if windows:
                display.xdotool("windowfocus", "--sync", windows[0])
                display.xdotool("key", "Return")
                return True
            time.sleep(0.02)  # polling the server for the window
        return False

    def test_the_program_shows_its_box_where_qt_does(self):
        # Qt's runs side by side, as those that hang take their deadline.
        with concurrent.futures.ThreadPoolExecutor(QT_RUNS) as pool:
            qt = [pool.submit(qt_verdict, self.environment(server, display, authority))
                  for _, server, display, authority, _ in ROWS]
            for (what, server, display, authority, expected), qt_run in zip(ROWS, qt):
                with self.subTest(what):
                    env = self.environment(server, display, authority)
                    program = self.program_verdict(env, server)
                    qt_gives, how = qt_run.result()
                    self.assertEqual(qt_gives, expected, f"Qt on {env['DISPLAY']}: {how}")
                    self.assertEqual(program, qt_gives, f"on {env['DISPLAY']}, Qt: {how}")


if __name__ == "__main__":
    unittest.main()
