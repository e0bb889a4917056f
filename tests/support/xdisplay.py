"""A private virtual X display (Xvfb) for the time of a test, and what tests
do on it with xdotool.

Like a real X server, it resets when its last client leaves unless told
otherwise: programs must cope with that, and the tests see whether they do.
"""
import fcntl
import os
import signal
import socket
import subprocess
import sys
import time

TIMEOUT = 30
# Display numbers for the tests, far above those that desktops take.
NUMBERS = range(420, 1420)
# The reservations of those numbers, shared by every build folder and
# checkout on the machine, as the X servers' own locks in /tmp are.
RESERVATIONS = "/tmp/boltomozg-displays"


def reserved_numbers():
    """Display numbers, each with the open file whose lock holds it. An
    ending X server gives up its display's lock file before it has closed
    its sockets, so a new server could take the number while the old one
    still answers on it; the tests' own lock is held until their server has
    ended."""
    os.makedirs(RESERVATIONS, mode=0o1777, exist_ok=True)
    for number in NUMBERS:
        lock = open(os.path.join(RESERVATIONS, f"{number}.lock"), "w")
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            lock.close()
            continue
        yield number, lock


def unserved_number():
    """A display number that nobody serves, whatever else runs on the
    machine, with what holds it so: its lock (see reserved_numbers) and the
    display's abstract socket, bound and not listening, so that a client is
    refused at once and an X server that tries the number finds it in use.
    A client that finds no socket file then tries the number's TCP port,
    where no test listens on a number that it has not reserved."""
    for number, lock in reserved_numbers():
        holder = socket.socket(socket.AF_UNIX)
        try:
            holder.bind(f"\0/tmp/.X11-unix/X{number}")
        except OSError:  # a server that keeps no lock of ours has it
            holder.close()
            lock.close()
            continue
        if os.path.exists(f"/tmp/.X11-unix/X{number}"):
            holder.close()
            lock.close()
            continue
        return number, (lock, holder)
    raise RuntimeError("no display number is free")


class XDisplay:
    """A display of its own for the time of a `with` block. `reset=False`
    keeps the server as it is when its last client leaves (Xvfb -noreset):
    for tests that are not about the reset and whose clients may all be gone
    for a moment. `auth`, an authority file, makes it take only clients
    with a cookie from that file. `listen` names where it takes connections:
    "unix", its local sockets (the file in /tmp/.X11-unix and the abstract
    socket of the same name), and "tcp", its port 6000 + its number on
    every address of the machine, as a remote display does."""

    def __init__(self, size="1024x768x24", reset=True, auth=None, listen=("unix",)):
        self.size = size
        self.reset = reset
        self.auth = auth
        self.listen = listen

    def __enter__(self):
        for number, self.lock in reserved_numbers():
            if self._started(number):
                break
            self.lock.close()  # another server has the number
        else:
            raise RuntimeError("no display number is free")
        self.name = f":{number}"
        self.env = dict(os.environ, DISPLAY=self.name, LANG="C.UTF-8", LC_ALL="", LANGUAGE="")
        for variable in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY"):
            self.env.pop(variable, None)
        if self.auth is not None:
            self.env["XAUTHORITY"] = self.auth
        return self

    def _started(self, number):
        """Whether a server started on `number` takes connections there; it
        ends at once when another server has the number. Started through a
        starter process of its own, as a desktop starts it: with a display
        number and so a lock file, which programs look at, and telling its
        starter that it takes connections (see serve)."""
        args = ["Xvfb", f":{number}", "-screen", "0", self.size,
                "-listen" if "tcp" in self.listen else "-nolisten", "tcp"]
        args += [] if "unix" in self.listen else ["-nolisten", "unix", "-nolisten", "local"]
        args += [] if self.reset else ["-noreset"]
        args += [] if self.auth is None else ["-auth", self.auth]
        self.starter = subprocess.Popen([sys.executable, os.path.abspath(__file__), *args],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        said = self.starter.stdout.readline()  # the starter gives up after TIMEOUT
        if said == b"ready\n":
            return True
        self._stop()
        if self.starter.returncode != 0:
            raise RuntimeError(f"Xvfb did not take connections within {TIMEOUT} s")
        return False

    def _stop(self):
        self.starter.stdin.close()  # the starter ends the server, and then itself
        self.starter.wait(TIMEOUT)
        self.starter.stdout.close()

    def __exit__(self, *exc):
        self._stop()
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


def ignore_sigusr1():
    signal.signal(signal.SIGUSR1, signal.SIG_IGN)
    signal.pthread_sigmask(signal.SIG_SETMASK, set())


def serve(args):
    """The starter: runs the X server `args`, says "ready" once it takes
    connections, and ends it once its own input closes. The server tells its
    parent with SIGUSR1 that it takes connections, where it finds that signal
    ignored, and again after every reset; a process of its own for that
    signal, so that threads of a test can start displays side by side."""
    awaited = {signal.SIGUSR1, signal.SIGCHLD}
    signal.pthread_sigmask(signal.SIG_BLOCK, awaited)
    server = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, preexec_fn=ignore_sigusr1)
    deadline = time.monotonic() + TIMEOUT
    while True:
        info = signal.sigtimedwait(awaited, max(deadline - time.monotonic(), 0))
        if info is not None and info.si_signo == signal.SIGUSR1 and info.si_pid == server.pid:
            break
        if server.poll() is not None:
            return 0  # another server has the number
        if info is None:
            server.kill()
            server.wait()
            return 1
    signal.signal(signal.SIGUSR1, signal.SIG_IGN)  # the resets to come
    print("ready", flush=True)
    sys.stdin.read()
    server.terminate()
    server.wait(TIMEOUT)
    return 0


if __name__ == "__main__":
    sys.exit(serve(sys.argv[1:]))
