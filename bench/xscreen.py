"""A virtual X display as the benchmark sees it: when a box window is mapped,
which window has the keyboard, and key presses sent the way a keyboard sends
them (XTEST), all on one connection, with times from time.monotonic()."""

import os
import select
import subprocess
import time

from Xlib import XK, X, error
from Xlib import display as xdisplay
from Xlib.ext import xtest


class Timeout(AssertionError):
    """Something awaited on the display did not happen in time."""


class Screen:
    """Watches the top-level windows of a display: every window that is mapped
    as a child of the root is a box (there is no window manager)."""

    def __init__(self, name):
        self.display = xdisplay.Display(name)
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()
        self.socket = self.display.fileno()

    def close(self):
        self.display.close()

    def _events(self, deadline):
        """Yields (time of arrival, event) until the deadline."""
        while True:
            while self.display.pending_events():
                event = self.display.next_event()
                yield time.monotonic(), event
            left = deadline - time.monotonic()
            if left <= 0:
                return
            select.select([self.socket], [], [], left)

    def drain(self):
        """Forgets the events so far; gives the windows mapped among them."""
        self.display.sync()
        return [event.window.id for _, event in self._events(0) if event.type == X.MapNotify]

    def next_map(self, timeout, process=None):
        """Waits for the next window to be mapped: (time, window id)."""
        deadline = time.monotonic() + timeout
        while True:
            for when, event in self._events(min(deadline, time.monotonic() + 0.05)):
                if event.type == X.MapNotify:
                    return when, event.window.id
            if process is not None and process.poll() is not None:
                raise Timeout("the process ended (code %d) before its box was mapped"
                              % process.returncode)
            if time.monotonic() >= deadline:
                raise Timeout("no window was mapped within %g s" % timeout)

    def next_unmap(self, window, timeout):
        """Waits until `window` is unmapped or destroyed."""
        deadline = time.monotonic() + timeout
        for _, event in self._events(deadline):
            if event.type in (X.UnmapNotify, X.DestroyNotify) and event.window.id == window:
                return
        raise Timeout("window 0x%x stayed mapped for %g s" % (window, timeout))

    def _focus(self):
        focus = self.display.get_input_focus().focus
        return focus if isinstance(focus, int) else focus.id

    def _top_level_of(self, window):
        while window not in (X.NONE, X.PointerRoot, self.root.id):
            try:
                parent = self.display.create_resource_object("window", window).query_tree().parent
            except error.BadWindow:  # gone meanwhile
                return X.NONE
            parent = parent if isinstance(parent, int) else parent.id
            if parent == self.root.id:
                return window
            window = parent
        return window

    def focus(self, window):
        """Gives `window` the keyboard unless it has it already, as a window
        manager would; a box that took it by itself keeps it."""
        if self._top_level_of(self._focus()) != window:
            self.display.create_resource_object("window", window).set_input_focus(
                X.RevertToParent, X.CurrentTime)
            self.display.sync()

    def key(self, name):
        """Presses and releases one key, "Return" or "alt+r" as xdotool names
        them. Gives the time at which the server had the key press."""
        codes = []
        for part in name.split("+"):
            keysym = XK.string_to_keysym({"alt": "Alt_L", "shift": "Shift_L"}.get(part, part))
            code = self.display.keysym_to_keycode(keysym)
            if code == 0:
                raise ValueError("no key for %r" % part)
            codes.append(code)
        for code in codes[:-1]:
            xtest.fake_input(self.display, X.KeyPress, code)
        self.display.sync()
        pressed = time.monotonic()
        xtest.fake_input(self.display, X.KeyPress, codes[-1])
        for code in reversed(codes):
            xtest.fake_input(self.display, X.KeyRelease, code)
        self.display.sync()
        return pressed


class Xvfb:
    """A private virtual display for the Linux programs."""

    def __enter__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=[write], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise Timeout("Xvfb gave no display number")
        self.name = ":" + number
        return self

    def __exit__(self, *exc):
        self.server.terminate()
        self.server.wait()
