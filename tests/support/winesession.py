"""A private Wine session for the end-to-end tests: its own virtual display, its
own Wine prefix, and runs of Boltomozg.exe whose message boxes are observed
twice, through Wine's relay trace of the box calls and through boxwatch.exe,
which reads each box's window back while it is on screen.

Nothing here sleeps for a fixed time: every wait watches for something to
happen and gives up at a deadline with a message that says what it waited for.
"""

import os
import queue
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from Xlib import X
from Xlib import display as xlib_display
from Xlib import error as xerror

from xdisplay import XDisplay

WINE = "wine"
WINESERVER = "wineserver"
WINE_FONTS = "/usr/share/wine/fonts"

# What a box call looks like in the relay trace, for the wide and the ANSI call:
#   0024:Call user32.MessageBoxW(00000000,00b55cd8 L"\0417...",00b55cb8 L"...",00000024) \
#        ret=0040414d (on one line)
#   0024:Ret  user32.MessageBoxW() retval=00000007 ret=0040414d
_STRING = r'(?:L?"(?:[^"\\]|\\.)*"(?:\.\.\.)?)'
RELAY_CALL = re.compile(
    r"^(?P<thread>[0-9a-f]{4,8}):Call user32\.MessageBox(?P<kind>[AW])\("
    r"(?P<owner>[0-9a-f]{8}),"
    r"[0-9a-f]{8} (?P<text>" + _STRING + r"),"
    r"[0-9a-f]{8} (?P<caption>" + _STRING + r"),"
    r"(?P<style>[0-9a-f]{8})\) ret=[0-9a-f]{8}$"
)
RELAY_RET = re.compile(
    r"^(?P<thread>[0-9a-f]{4,8}):Ret  user32\.MessageBox(?P<kind>[AW])\(\) "
    r"retval=(?P<result>[0-9a-f]{8}) ret=[0-9a-f]{8}$"
)
_RELAY_ESCAPE = re.compile(r"\\(x[0-9a-f]{2}|[0-9a-f]{4}|.)")


def prepare():
    """Before a test run: the tools that the sessions use are there, and an
    end from outside (a time-out of ctest) leaves through the clean-ups,
    which remove the display and the prefix."""
    for tool in (WINE, WINESERVER, "Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing: tools/install-deps.sh installs it")
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended by SIGTERM"))


def run_tests(arguments):
    """prepare(), then the tests of the module run as the program, with
    unittest's own `arguments`; whether every one passed."""
    prepare()
    return unittest.main(argv=[sys.argv[0], "-v"] + arguments, exit=False).result.wasSuccessful()


def relay_string(quoted):
    """Decodes a string as the relay trace prints it. Gives the text and
    whether the trace cut it short."""
    cut = quoted.endswith("...")
    if cut:
        quoted = quoted[:-3]
    if quoted.startswith("L"):
        quoted = quoted[1:]
    body = quoted[1:-1]

    def unescape(match):
        code = match.group(1)
        if len(code) == 4:  # \XXXX: a UTF-16 code unit
            return chr(int(code, 16))
        if len(code) == 3:  # \xNN: a byte of an ANSI string
            return chr(int(code[1:], 16))
        return {"n": "\n", "r": "\r", "t": "\t"}.get(code, code)

    return _RELAY_ESCAPE.sub(unescape, body), cut


_FIELD_ESCAPE = re.compile(r"\\(x[0-9a-f]{2}|.)")


def watch_field(field):
    """Decodes one field of a boxwatch line."""

    def unescape(match):
        code = match.group(1)
        if code[0] == "x" and len(code) == 3:
            return chr(int(code[1:], 16))
        return {"n": "\n", "r": "\r", "t": "\t"}.get(code, code)

    return _FIELD_ESCAPE.sub(unescape, field)


def windows_path(path):
    """The path under Wine's drive Z:, which is the root of the file system."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Failure(AssertionError):
    """A run did not go as expected; the message says what was waited for."""


class Box:
    """One message box as the program asked for it and as Wine shows it."""

    def __init__(self, call, shown):
        self.thread = call.group("thread")
        self.kind = call.group("kind")
        self.owner = int(call.group("owner"), 16)
        self.relay_text, self.relay_text_cut = relay_string(call.group("text"))
        self.relay_caption, self.relay_caption_cut = relay_string(call.group("caption"))
        self.style = int(call.group("style"), 16)
        fields = shown.split("\t")
        self.hwnd = fields[1]
        self.xwindow = int(fields[2], 16)
        self.caption = watch_field(fields[3])
        self.text = watch_field(fields[4])
        self.icon = fields[5] == "1"
        self.buttons = []
        for field in fields[6:]:
            ident, _, label = field.partition(":")
            self.buttons.append((int(ident), watch_field(label)))
        self.result = None

    def __repr__(self):
        return f"box {self.text[:40]!r} (style 0x{self.style:02x})"


class _Lines:
    """Reads a stream's lines in a thread, keeping the ones that matter."""

    def __init__(self, stream, keep):
        self.queue = queue.Queue()
        self.thread = threading.Thread(target=self._read, args=(stream, keep), daemon=True)
        self.thread.start()

    def _read(self, stream, keep):
        for raw in stream:
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            if keep(line):
                self.queue.put(line)
        self.queue.put(None)  # the stream's end
        stream.close()


class Run:
    """One start of the program, observed box by box.

    next_box() waits for the next box, answer() presses a key on it and
    waits until it has closed, finish() waits for the end of the process."""

    def __init__(self, session, name, deadline, launch=None, wine_args=None, channels="",
                 locale=None):
        self.session = session
        self.name = name
        self.deadline = deadline
        self.boxes = []
        self.exit_code = None
        # Wine's trace of further debug channels (",+actctx"), kept in `trace`.
        self.channels = channels
        self.trace = []
        env = dict(session.env, WINEDEBUG="+relay" + channels)
        if locale is not None:
            # The program's own language; the session's server and desktop
            # keep theirs, which the boxes' words do not follow.
            env.update(LANG=locale, LC_ALL=locale)
        if launch is not None:
            app, command_line = launch
            args = [
                WINE,
                session.boxwatch,
                "launch",
                windows_path(app).encode("utf-8").hex(),
                command_line.encode("utf-8").hex(),
            ]
            self.watcher = subprocess.Popen(
                args,
                env=env,
                stdin=subprocess.DEVNULL,
                stdout=subprocess.PIPE,
                stderr=subprocess.PIPE,
            )
            self.program = None
            relay_stream = self.watcher.stderr
        else:
            self.watcher = subprocess.Popen(
                [WINE, session.boxwatch, "attach", os.path.basename(wine_args[0])],
                env=session.env,
                stdin=subprocess.DEVNULL,
                stdout=subprocess.PIPE,
                stderr=subprocess.DEVNULL,
            )
            self.program = subprocess.Popen(
                [WINE] + wine_args,
                env=env,
                stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL,
                stderr=subprocess.PIPE,
            )
            relay_stream = self.program.stderr
        self.watch = _Lines(self.watcher.stdout, lambda line: True)
        self.relay = _Lines(relay_stream, self._relay_or_trace)

    def _relay_or_trace(self, line):
        if RELAY_CALL.match(line) or RELAY_RET.match(line):
            return True
        if self.channels:
            self.trace.append(line)
        return False

    def _left(self):
        return self.deadline - time.monotonic()

    def _get(self, lines, waiting_for):
        try:
            line = lines.queue.get(timeout=max(self._left(), 0))
        except queue.Empty:
            raise Failure(
                f"{self.name}: no {waiting_for} within the time limit ({self.session.limit_text})"
            ) from None
        return line

    def next_box(self, expected):
        """Waits for the next box, which should be `expected` (a description
        used in messages), and gives it once it can take keys."""
        line = self._get(self.relay, f"call of MessageBox for {expected} in the relay trace")
        if line is None or not RELAY_CALL.match(line):
            self._fail_unexpected(expected, line)
        call = RELAY_CALL.match(line)
        while True:
            shown = self._get(
                self.watch, f"window of {expected} on screen with the keyboard focus"
            )
            if shown is None or shown.startswith(("exit\t", "error\t")):
                text = relay_string(call.group("text"))[0]
                raise Failure(
                    f"{self.name}: the program ended ({shown}) while {expected} was expected; "
                    f"it had called MessageBox{call.group('kind')} for {text!r}"
                )
            if shown.startswith("box\t"):
                break
        box = Box(call, shown)
        self.boxes.append(box)
        # A key pressed before the box holds the X input focus goes elsewhere.
        missing = self.session.give_focus(box.xwindow, self.deadline)
        if missing:
            raise Failure(
                f"{self.name}: {expected} did not get the X input focus: {missing}"
            )
        return box

    def _fail_unexpected(self, expected, line):
        if line is None:
            raise Failure(f"{self.name}: the relay trace ended while {expected} was expected")
        raise Failure(
            f"{self.name}: unexpected relay line while {expected} was expected: {line}"
        )

    def answer(self, box, key, expected):
        """Presses `key` on `box` and waits until it has closed; gives the
        button result that the platform returned to the program."""
        self.session.key(key)
        what = f"{expected} to close after the key {key}"
        line = self._get(self.relay, f"return of MessageBox from {what}")
        ret = RELAY_RET.match(line) if line else None
        if not ret:
            self._fail_unexpected("the return from " + expected, line)
        if ret.group("thread") != box.thread or ret.group("kind") != box.kind:
            raise Failure(f"{self.name}: MessageBox returned on another thread: {line}")
        box.result = int(ret.group("result"), 16)
        gone = self._get(self.watch, "window of " + what)
        if gone != "gone\t" + box.hwnd:
            raise Failure(
                f"{self.name}: expected the window of {expected} to go, boxwatch said {gone!r}"
            )
        return box.result

    def finish(self):
        """Waits for the program's end: no further box, and its exit code."""
        line = self._get(self.watch, "end of the program after its last box")
        if line is None or not line.startswith("exit\t"):
            raise Failure(
                f"{self.name}: expected the program to end, but boxwatch said {line!r}"
            )
        self.exit_code = int(line.split("\t")[1])
        self._wait_process(self.watcher, "boxwatch")
        if self.program is not None:
            code = self._wait_process(self.program, "wine Boltomozg.exe")
            if code != self.exit_code:
                raise Failure(
                    f"{self.name}: wine gave exit code {code}, the process {self.exit_code}"
                )
        # Everything that the program wrote to the trace is in now.
        extra = self._get(self.relay, "end of the relay trace")
        if extra is not None:
            raise Failure(f"{self.name}: a further box call after the end: {extra}")
        return self.exit_code

    def _wait_process(self, process, what):
        try:
            return process.wait(timeout=max(self._left(), 0))
        except subprocess.TimeoutExpired:
            raise Failure(f"{self.name}: {what} did not exit within the time limit") from None

    def abandon(self):
        for process in (self.program, self.watcher):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()


class Session:
    """A virtual display and a Wine prefix of their own, made on start() and
    removed on close(). `locale` is the programs' LANG; `picture` sets Wine
    up to draw boxes as a user sees them (see start and activate)."""

    def __init__(self, boxwatch, run_limit=120.0, setup_limit=300.0, locale="C.UTF-8",
                 picture=False):
        self.boxwatch = boxwatch
        self.locale = locale
        self.picture = picture
        self.run_limit = run_limit
        self.setup_limit = setup_limit
        self.limit_text = f"{run_limit:g} s per run"
        self.root = None
        self.screen = None  # the XDisplay
        self.keeper = None
        self.display = None
        self.x = None  # the session's own connection to its display

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self):
        deadline = time.monotonic() + self.setup_limit
        self.root = tempfile.mkdtemp(prefix="boltomozg-wine-")
        self.prefix = os.path.join(self.root, "prefix")
        self._start_display()
        env = {k: v for k, v in os.environ.items() if not k.startswith(("WINE", "LC_", "DISPLAY"))}
        env.update(
            WINEPREFIX=self.prefix,
            WINEARCH="win32",
            WINEDEBUG="-all",
            # No Mono or Gecko: the prefix is made offline. No menu entries
            # or file associations in the home folder either.
            WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
            DISPLAY=self.display,
            # The buttons' labels follow the locale: by default English, with
            # the mnemonics that the tests press, whatever the machine's locale.
            LANG=self.locale,
            LC_ALL=self.locale,
        )
        self.env = env
        # The prefix is made with no display, which is quicker; the desktop
        # process of that start goes with its server before the keeper comes.
        offline = {k: v for k, v in env.items() if k != "DISPLAY"}
        self._check([WINE, "wineboot", "-i"], deadline, "making the Wine prefix", offline)
        settings = os.path.join(self.root, "settings.reg")
        with open(settings, "w", encoding="ascii") as f:
            f.write(
                "REGEDIT4\n\n"
                # Boxes of an unmanaged window close at once, not after 2 s.
                "[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"
                '"Managed"="N"\n\n'
                # The relay trace shows the box calls only.
                "[HKEY_CURRENT_USER\\Software\\Wine\\Debug]\n"
                '"RelayInclude"="user32.MessageBoxW;user32.MessageBoxA"\n'
            )
            if self.picture:
                # As a user sees the box: drawn active once it has the X
                # input focus, which Wine otherwise takes only from a window
                # manager; Wine's own fonts, Tahoma and the Marlett of the
                # caption's buttons, from fonts-wine's folder, where this
                # build of Wine does not look by itself.
                folder = windows_path(WINE_FONTS).replace("\\", "\\\\")
                f.write(
                    '\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"UseTakeFocus"="N"\n'
                    f'\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts]\n"Path"="{folder}"\n'
                )
        self._check(
            [WINE, "reg", "import", windows_path(settings)],
            deadline,
            "setting the registry",
            offline,
        )
        # wineserver -k exits with 1 when it has ended processes; -w checks that it is done.
        subprocess.run([WINESERVER, "-k"], env=offline, stdin=subprocess.DEVNULL, timeout=60)
        self._check([WINESERVER, "-w"], deadline, "ending the setup's Wine server", offline)
        self._start_keeper(deadline)

    def _check(self, args, deadline, what, env):
        # Output goes to a file: a Wine server started here inherits it and
        # would hold a pipe open for seconds after the command itself.
        log = os.path.join(self.root, "setup.log")
        with open(log, "ab") as out:
            try:
                done = subprocess.run(
                    args,
                    env=env,
                    stdin=subprocess.DEVNULL,
                    stdout=out,
                    stderr=out,
                    timeout=max(deadline - time.monotonic(), 1),
                )
            except subprocess.TimeoutExpired:
                raise Failure(f"session setup: {what} did not finish in time") from None
        if done.returncode != 0:
            with open(log, "rb") as f:
                output = f.read().decode("utf-8", "replace")[-2000:]
            raise Failure(f"session setup: {what} failed ({done.returncode}): {output}")

    def _start_display(self):
        # -noreset: a reset after the last client (wineserver -k ends them
        # all) would refuse the connections that come during it.
        self.screen = XDisplay(reset=False).__enter__()
        self.display = self.screen.name
        self.x = xlib_display.Display(self.display)

    def _start_keeper(self, deadline):
        # One process that lives as long as the session keeps the prefix's
        # server and desktop running, so that every run finds them started
        # and no process of theirs holds on to a run's relay trace.
        self.keeper = subprocess.Popen(
            [WINE, self.boxwatch, "keep"],
            env=self.env,
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
        )
        ready = _Lines(self.keeper.stdout, lambda line: True)
        try:
            line = ready.queue.get(timeout=max(deadline - time.monotonic(), 1))
        except queue.Empty:
            line = "nothing"
        if line != "ready":
            raise Failure(f"session setup: the keeper process said {line!r} instead of ready")

    def run(self, name, launch=None, wine_args=None, channels="", locale=None):
        """A run of the program; `locale` is its LANG where it is not the session's."""
        return Run(
            self, name, time.monotonic() + self.run_limit, launch=launch, wine_args=wine_args,
            channels=channels, locale=locale,
        )

    def give_focus(self, xwindow, deadline):
        """Gives the X input focus to a box's window once it is on screen, as a
        window manager would. Gives None once the box holds the focus, or
        what went wrong.

        Wine focuses an unmanaged window on its own when the window maps, but
        it stamps that request with the time of the thread's last message, in
        its own guess of the server's clock. Seen here: 1 ms older than the
        focus change that Wine made on the previous box as the key closed it,
        or 1 ms ahead of the server's clock. The X server ignores such a
        request, and the focus stays on the root for good. CurrentTime is
        neither."""
        while self.x.pending_events():  # the events of earlier boxes
            self.x.next_event()
        window = self.x.create_resource_object("window", xwindow)
        errors = xerror.CatchError()
        # Listening before looking, so that a map in between is not missed.
        window.change_attributes(event_mask=X.StructureNotifyMask, onerror=errors)
        try:
            viewable = window.get_attributes().map_state == X.IsViewable
        except xerror.BadWindow:
            return f"its X window {xwindow:#x} does not exist"
        while not viewable:
            event = self._next_x_event(deadline)
            if event is None:
                return f"its X window {xwindow:#x} was not mapped within the time limit"
            if event.type == X.DestroyNotify and event.window.id == xwindow:
                return f"its X window {xwindow:#x} went away before it was mapped"
            viewable = event.type == X.MapNotify and event.window.id == xwindow
        window.set_input_focus(X.RevertToParent, X.CurrentTime, onerror=errors)
        # The reply comes after the server has handled the request above.
        focus = self.x.get_input_focus().focus
        focus = focus if isinstance(focus, int) else focus.id
        if focus != xwindow:
            return f"the focus is on {focus:#x} instead of {xwindow:#x} ({errors.get_error()})"
        return None

    def activate(self, xwindow):
        """Has Wine draw a box that holds the X input focus as the active
        window (in a picture session, see start). Wine activates a box as it
        shows it, before the focus makes it the foreground window, and so
        draws its caption inactive; only a box that was not active is drawn
        active anew. So the focus goes to the root, which Wine answers by
        deactivating the box, and then a click on the box where it has no
        control activates it. Wine reads both from the X server in this
        order, the focus's change first."""
        self.x.screen().root.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.x.sync()
        window = self.x.create_resource_object("window", xwindow)
        corner = window.get_geometry().height - 8  # the bottom left, beside the buttons
        subprocess.run(["xdotool", "mousemove", "--window", str(xwindow), "8", str(corner),
                        "click", "1"], env=self.env, stdin=subprocess.DEVNULL, check=True,
                       timeout=30)

    def _next_x_event(self, deadline):
        while not self.x.pending_events():
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.x.fileno()], [], [], left)[0]:
                return None
        return self.x.next_event()

    def key(self, key):
        subprocess.run(
            ["xdotool", "key", key], env=self.env, stdin=subprocess.DEVNULL, check=True, timeout=30
        )

    def reset(self):
        """After a failed run: ends every process of the prefix and starts the
        keeper again, so that the next run starts clean."""
        self._stop_wine()
        self._start_keeper(time.monotonic() + self.setup_limit)

    def _stop_wine(self):
        if self.keeper is not None:
            self.keeper.stdin.close()
        for args in ([WINESERVER, "-k"], [WINESERVER, "-w"]):
            subprocess.run(args, env=self.env, stdin=subprocess.DEVNULL, timeout=60)
        if self.keeper is not None:
            try:
                self.keeper.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.keeper.kill()
                self.keeper.wait()
            self.keeper = None

    def close(self):
        try:
            if self.root and os.path.isdir(os.path.join(self.root, "prefix")):
                self._stop_wine()
        finally:
            if self.x is not None:
                self.x.close()
            if self.screen is not None:
                self.screen.__exit__(None, None, None)
            if self.root:
                shutil.rmtree(self.root, ignore_errors=True)
