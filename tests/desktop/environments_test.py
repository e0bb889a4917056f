#!/usr/bin/python3
"""Where the Linux program's boxes go, environment by environment: Qt boxes on
an X display, terminal boxes on a pseudo-terminal, or one line on standard
error that says why nothing can be shown. A Qt platform named in
QT_QPA_PLATFORM is used only where it surely starts; whatever the
environment, with standard descriptors closed too, the run ends with exit
code 0 and never aborts inside Qt. A Wayland session counts only where a
compositor answers on its socket and Qt has its platform plugin; a peer that
closes, says nothing or says junk is no display, and the program never
waits for one longer than its probe's deadline.

    environments_test.py PROGRAM
"""
import contextlib
import glob
import os
import pty
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import unittest

import privatetmp
from screen import Screen
from xdisplay import XDisplay, reserved_numbers, unserved_number

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/linux/boltomozg"
TIMEOUT = 30
ABOUT = "Версия 2.6.x64"  # the About box's text, in the terminal

# What a run gives: Qt's box on the display, the terminal's box, or no box
# and a line on standard error.
QT, TERMINAL, LINE = "Qt box", "terminal box", "the stderr line"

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

# A Wayland peer on the session's socket: "answers" the program's probe (the
# display's sync, answered with the callback's done and its delete_id) and
# then says nothing, "answers, then closes", "closes" at once, "says junk",
# "says nothing"; None for no Wayland display at all.
ANSWERS, ANSWERS_CLOSES, CLOSES, JUNK, SILENT = (
    "answers", "answers, then closes", "closes", "says junk", "says nothing")
PLATFORMS = "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms"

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

# (what the lock file of a display that no server serves holds, whether the
# program waits for a server to take connections there): it waits only for
# a live X server, which may be starting or resetting, named by a lock that
# an X server would write. Anyone may put something else at the lock's path.
LOCKS = (
    ("the number of a live process that is no X server", "live", False),
    ("the number of a process that has ended", "ended", False),
    ("no number", "garbage", False),
    ("the number of a live process named as an X server", "X", True),
    ("a FIFO", "fifo", False),
    ("a folder", "folder", False),
    ("a huge file, the number of a live X server at its end", "huge", False),
    ("a link to the number of a live X server elsewhere", "link", False),
)

# (what, where a peer takes connections to the display and says nothing, as
# a stopped or hung server does, on a terminal, what the run gives): a socket
# file in /tmp/.X11-unix, the abstract socket of the same name, or TCP.
SILENT_DISPLAYS = (
    ("a silent peer on the abstract socket", "abstract", True, TERMINAL),
    ("a silent peer on the abstract socket, no terminal", "abstract", False, LINE),
    ("a silent peer on the socket file", "file", True, TERMINAL),
    ("a silent peer on the socket file, no terminal", "file", False, LINE),
    ("a silent peer on TCP", "tcp", True, TERMINAL),
    ("a silent peer on TCP, no terminal", "tcp", False, LINE),
)
STRACE = shutil.which("strace") or "/usr/bin/strace"
PROGRAMS = os.path.dirname(os.path.abspath(PROGRAM))


def seen(path):
    """PATH under the program's folder, as a run with a /tmp of its own sees it."""
    return privatetmp.seen(path, PROGRAMS)


def with_tmp(private, argv):
    """ARGV with the folder PRIVATE as its /tmp (privatetmp)."""
    return privatetmp.argv(private, PROGRAMS, argv)


def silent_tcp_display():
    """A TCP display that takes connections and says nothing, its name for
    DISPLAY and the reservation of its number; the kernel takes them (the
    listener's backlog) without an accept. The number is reserved all the
    same: a local display with no local socket is reached on that port too,
    and another test's server may listen there (xdisplay)."""
    for number, lock in reserved_numbers():
        listener = socket.socket()
        try:
            listener.bind(("127.0.0.1", 6000 + number))
        except OSError:
            listener.close()
            lock.close()
            continue
        listener.listen()
        return listener, f"127.0.0.1:{number}", lock
    raise RuntimeError("no TCP port for a display is free")


class Peer:
    """A Wayland peer of one kind on a socket of its own, for a `with` block."""

    def __init__(self, kind, path):
        self.kind, self.path = kind, path
        self.listener = socket.socket(socket.AF_UNIX)
        self.listener.bind(path)
        self.listener.listen()
        self.stop, self.stopped = os.pipe()
        self.connections = []
        self.thread = threading.Thread(target=self.serve, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        os.write(self.stopped, b"x")
        self.thread.join(TIMEOUT)
        for connection in self.connections + [self.listener]:
            connection.close()
        os.close(self.stop)
        os.close(self.stopped)
        os.unlink(self.path)

    def serve(self):
        while self.listener in select.select([self.listener, self.stop], [], [])[0]:
            connection, _ = self.listener.accept()
            self.connections.append(connection)
            if self.kind == CLOSES:
                connection.close()
            elif self.kind == JUNK:
                connection.sendall(b"HTTP/1.0 400 Bad Request\r\n\r\n" * 4)
            elif self.kind in (ANSWERS, ANSWERS_CLOSES):
                request = connection.recv(12)
                if len(request) == 12:
                    _, _, callback = struct.unpack("=III", request)
                    connection.sendall(struct.pack("=6I", callback, 12 << 16, 1,
                                                   1, 12 << 16 | 1, callback))
                if self.kind == ANSWERS_CLOSES:
                    connection.close()


def without_wayland_plugin(argv, folder):
    """ARGV in a mount namespace of its own where Qt's platform plugins are
    those of the machine but Wayland's, as where qt6-wayland is not installed."""
    plugins = os.path.join(folder, "platforms")
    os.mkdir(plugins)
    for plugin in glob.glob(os.path.join(PLATFORMS, "*.so")):
        if "wayland" not in os.path.basename(plugin):
            shutil.copy(plugin, plugins)  # a link would lead back under the mount
    user = [] if os.geteuid() == 0 else ["--map-root-user"]
    return ["unshare", "--mount", "--propagation", "private", *user, "sh", "-c",
            'mount --bind "$0" "$1" && shift && exec "$@"', plugins, PLATFORMS, *argv]


def closing(fds):
    def close():
        for fd in fds:
            os.close(fd)
    return close


class Run(Screen):
    """The program showing its About box, on a pseudo-terminal of its own or
    with standard input on /dev/null; standard error apart."""

    def __init__(self, env, terminal, closed, argv=(PROGRAM, "/?")):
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

    def test_each_environment_gives_its_boxes_or_its_line(self):
        unserved, holders = unserved_number()
        for holder in holders:
            self.addCleanup(holder.close)
        with XDisplay(reset=False) as display:
            for what, where, platform, terminal, closed, gives, says in CASES:
                with self.subTest(what):
                    env = self.environment(where, display, unserved, platform)
                    self.check(display, Run(env, terminal, closed), what, closed, gives, says)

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
                    run = Run(env, False, ())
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

    def test_a_stale_lock_makes_no_wait(self):
        # The lock is /tmp/.X<N>-lock: here in a /tmp of the run's own (a
        # private mount namespace). Each attempt to connect is seen in the
        # trace: one round for a display that nobody serves, retries for
        # one whose server is there.
        number, held = unserved_number()
        for holding in held:
            self.addCleanup(holding.close)
        for what, holds, waits in LOCKS:
            with self.subTest(what), tempfile.TemporaryDirectory(
                    dir=os.path.dirname(os.path.abspath(PROGRAM))) as folder:
                private = os.path.join(folder, "tmp")
                os.mkdir(private)
                holder = None
                if holds in ("live", "X", "huge", "link"):
                    name = "sleep" if holds == "live" else "Xsleep"
                    sleeper = shutil.copy(shutil.which("sleep"), os.path.join(folder, name))
                    holder = subprocess.Popen([sleeper, "1000"])
                    self.addCleanup(holder.wait)
                    self.addCleanup(holder.kill)
                    contents = f"{holder.pid:10d}\n"
                elif holds == "ended":
                    ended = subprocess.Popen(["true"])
                    ended.wait()
                    contents = f"{ended.pid:10d}\n"
                else:
                    contents = "a lock\n"
                lock = os.path.join(private, f".X{number}-lock")
                if holds == "fifo":
                    os.mkfifo(lock)
                elif holds == "folder":
                    os.mkdir(lock)
                elif holds == "link":
                    with open(os.path.join(private, "elsewhere"), "w") as f:
                        f.write(contents)
                    os.symlink("elsewhere", lock)
                else:
                    with open(lock, "w") as f:
                        f.write(" " * (1 << 20) + contents if holds == "huge" else contents)
                log = os.path.join(folder, "strace.log")
                argv = with_tmp(private, [STRACE, "-f", "-qq", "-e", "trace=connect",
                                          "-o", seen(log), seen(os.path.abspath(PROGRAM)),
                                          "/?"])
                env = self.environment("unserved", None, number, None)
                # A sanitized build's leak check stops the threads with
                # ptrace, which strace holds already.
                env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
                self.check(None, Run(env, True, (), argv), what, (), TERMINAL,
                           f"the display :{number} cannot be opened")
                with open(log) as f:
                    tries = [line for line in f if f"X11-unix/X{number}" in line]
                # xcb tries the abstract socket and the file: two a round.
                if waits:
                    self.assertGreater(len(tries), 2, what)
                else:
                    self.assertLessEqual(len(tries), 2, f"{what}: {tries[:4]}")
                if holder is not None:
                    holder.kill()

    def test_a_display_that_says_nothing_makes_no_wait_past_the_deadline(self):
        # The peer takes the connection and never sends the setup: the run
        # goes on to the terminal, or its line, after the probe's deadline.
        for what, where, terminal, gives in SILENT_DISPLAYS:
            with self.subTest(what), contextlib.ExitStack() as held:
                argv = [PROGRAM, "/?"]
                if where == "tcp":
                    listener, name, lock = silent_tcp_display()
                    held.callback(lock.close)
                else:
                    # The abstract socket refuses where the file is tried.
                    number, holders = unserved_number()
                    for holder in holders:
                        held.callback(holder.close)
                    name = f":{number}"
                    if where == "abstract":
                        holders[1].listen()
                        listener = holders[1]
                    else:
                        folder = held.enter_context(tempfile.TemporaryDirectory(dir=PROGRAMS))
                        private = os.path.join(folder, "tmp")
                        os.makedirs(os.path.join(private, ".X11-unix"))
                        listener = socket.socket(socket.AF_UNIX)
                        listener.bind(os.path.join(private, ".X11-unix", f"X{number}"))
                        listener.listen()
                        argv = with_tmp(private, [seen(os.path.abspath(PROGRAM)), "/?"])
                held.callback(listener.close)
                env = self.environment(None, None, None, None)
                env["DISPLAY"] = name
                self.check(None, Run(env, terminal, (), argv), what, (), gives,
                           f"the display {name} cannot be opened")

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
                    run = Run(env, terminal, ())
                    self.check(display, run, what, (), gives, says)
                    self.assertEqual(len(run.err.splitlines()), 0 if says is None else 1,
                                     f"{what}: {run.err[:300]!r}")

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


if __name__ == "__main__":
    unittest.main()
