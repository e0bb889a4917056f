"""An X display as the benchmark sees it: when a box window is mapped, which
window has the keyboard, and key presses sent the way a keyboard sends them
(XTEST), all on one connection, with times from time.monotonic()."""

import select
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
                raise Timeout(f"the process ended (code {process.returncode}) "
                              "before its box was mapped")
            if time.monotonic() >= deadline:
                raise Timeout(f"no window was mapped within {timeout:g} s")

    def next_unmap(self, window, timeout):
        """Waits until `window` is unmapped or destroyed."""
        deadline = time.monotonic() + timeout
        for _, event in self._events(deadline):
            if event.type in (X.UnmapNotify, X.DestroyNotify) and event.window.id == window:
                return
        raise Timeout(f"window {window:#x} stayed mapped for {timeout:g} s")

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
        """Presses and releases one key, named as in X ("Return", "n").
        Gives the time at which the server had the key press."""
        code = self.display.keysym_to_keycode(XK.string_to_keysym(name))
        if code == 0:
            raise ValueError(f"no key for {name!r}")
        self.display.sync()
        pressed = time.monotonic()
        xtest.fake_input(self.display, X.KeyPress, code)
        xtest.fake_input(self.display, X.KeyRelease, code)
        self.display.sync()
        return pressed
