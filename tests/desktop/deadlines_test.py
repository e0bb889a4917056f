#!/usr/bin/python3
"""The Linux program never waits for a display past its probe's deadline: a
stale lock file of a display that no server serves makes no wait at all
(only a live X server's lock makes the program try again), and a peer that
takes the connection and says nothing, as a stopped or hung server does,
keeps it no longer than the deadline; then the terminal's box, or the one
line.

    deadlines_test.py PROGRAM
"""
import contextlib
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

import privatetmp
from environmentrun import LINE, TERMINAL, EnvironmentTest, Run
from fakexserver import silent_tcp_display
from xdisplay import unserved_number

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/linux/boltomozg"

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


class Deadlines(EnvironmentTest):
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


if __name__ == "__main__":
    unittest.main()
