"""A private virtual X display (Xvfb) for the time of a test, and what tests
do on it with xdotool.

Like a real X server, it resets when its last client leaves: programs must
cope with that, and the tests see whether they do.
"""
import fcntl
import os
import signal
import subprocess
import tempfile
import time

TIMEOUT = 30
# Display numbers for the tests, far above those that desktops take.
NUMBERS = range(420, 1420)


def reserved_numbers():
    """Display numbers, each with the open file whose lock holds it. An
    ending X server gives up its display's lock file before it has closed
    its sockets, so a new server could take the number while the old one
    still answers on it; the tests' own lock is held until their server has
    ended."""
    for number in NUMBERS:
        lock = open(os.path.join(tempfile.gettempdir(), f"boltomozg-display-{number}.lock"), "w")
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            lock.close()
            continue
        yield number, lock


def ignore_sigusr1():
    signal.signal(signal.SIGUSR1, signal.SIG_IGN)
    signal.pthread_sigmask(signal.SIG_SETMASK, set())


class XDisplay:
    def __init__(self, size="1024x768x24"):
        self.size = size

    def __enter__(self):
        # Started as a desktop starts it, with a display number of its own
        # and so a lock file; it tells its parent that it takes connections
        # with SIGUSR1, where it finds that signal ignored, and again after
        # every reset: from then on this process ignores it.
        signal.signal(signal.SIGUSR1, signal.SIG_DFL)
        awaited = {signal.SIGUSR1, signal.SIGCHLD}
        old_mask = signal.pthread_sigmask(signal.SIG_BLOCK, awaited)
        try:
            for number, self.lock in reserved_numbers():
                self.server = subprocess.Popen(
                    ["Xvfb", f":{number}", "-screen", "0", self.size, "-nolisten", "tcp"],
                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL, preexec_fn=ignore_sigusr1)
                if self._ready():
                    break
                self.lock.close()  # another server has the number
            else:
                raise RuntimeError("no display number is free")
            signal.signal(signal.SIGUSR1, signal.SIG_IGN)
        finally:
            signal.pthread_sigmask(signal.SIG_SETMASK, old_mask)
        self.name = f":{number}"
        self.env = dict(os.environ, DISPLAY=self.name, LANG="C.UTF-8", LC_ALL="", LANGUAGE="")
        for variable in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY"):
            self.env.pop(variable, None)
        return self

    def _ready(self):
        deadline = time.monotonic() + TIMEOUT
        while (left := deadline - time.monotonic()) > 0:
            info = signal.sigtimedwait({signal.SIGUSR1, signal.SIGCHLD}, left)
            if info is not None and info.si_signo == signal.SIGUSR1:
                return True
            if self.server.poll() is not None:
                return False
        raise RuntimeError(f"Xvfb did not take connections within {TIMEOUT} s")

    def __exit__(self, *exc):
        self.server.terminate()
        self.server.wait(TIMEOUT)
        self.lock.close()

    def xdotool(self, *args):
        done = subprocess.run(["xdotool", *args], env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=TIMEOUT)
        return done.stdout.split()

    def next_window(self, seen, program, what, name, by="--name"):
        """The id of a visible window matching `name` that is not in `seen`,
        given the input focus; fails when `program` ends first."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            if program.poll() is not None:
                said = program.stderr.read().decode(errors="replace") if program.stderr else ""
                raise AssertionError(f"the program ended (code {program.returncode}) "
                                     f"while {what} was awaited; it said: {said}")
            for window in self.xdotool("search", "--onlyvisible", by, name):
                if window not in seen:
                    seen.add(window)
                    self.xdotool("windowfocus", "--sync", window)
                    return window
            time.sleep(0.02)  # polling the server for a new window
        raise AssertionError(f"no window within {TIMEOUT} s for {what}")
