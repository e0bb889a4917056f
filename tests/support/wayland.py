"""A private Wayland session (sway, headless) for the time of a test, and
what tests do in it: sway's tree and events, keys typed with wtype, a
picture taken with grim.

    with WaylandSession() as session:
        program = subprocess.Popen([...], env=session.env, stderr=subprocess.PIPE)
        window = session.next_window(set(), program, "the first box")
        window["name"], window["app_id"]    # the title, the application's id
        session.key("alt+r")
        ppm = session.grab()                # the output's picture

sway refuses to run as root, so it runs as `nobody` in a run-time folder of
its own; clients (root) reach it by the socket's absolute path and get a
run-time folder of their own. It has one output of a fixed size, no input
devices of its own and no key bindings, and starts no helper (no X server,
no background drawer, no warning bar): keys come from wtype alone, to the
window that has the focus. A new window takes the focus, as sway gives it,
and so does one that asks for it.
"""
import json
import os
import select
import shutil
import socket
import struct
import subprocess
import tempfile
import time

TIMEOUT = 30
# What would connect a client, or sway, to another display.
CONNECTIONS = ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET")

CONFIG = """\
xwayland disable
swaybg_command -
swaynag_command -
output * mode {size} position 0 0 scale 1
focus_on_window_activation focus
exec echo $WAYLAND_DISPLAY $SWAYSOCK >&{ready}
"""
# sway's IPC: a message is this, its payload's length and its type, both
# 32 bits in the machine's order, and the payload; events have the high bit.
IPC = struct.Struct("=6sII")
MAGIC, SUBSCRIBE = b"i3-ipc", 2


class WaylandSession:
    """sway on a headless output of `size` for the time of a `with` block.
    `env` is for its clients: WAYLAND_DISPLAY is the session's socket, and
    DISPLAY, WAYLAND_SOCKET, QT_QPA_PLATFORM and XDG_SESSION_TYPE are
    removed, so that a program finds the Wayland display alone and chooses
    for itself."""

    def __init__(self, size="1024x768"):
        self.size = size
        self.processes = []
        self.folders = []
        self.buffer = b""  # what was read of sway's IPC messages, not yet taken

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__()
            raise
        return self

    def _start(self):
        server = self._folder()
        shutil.chown(server, "nobody", "nogroup")
        client = self._folder()
        # Readiness: sway runs the config's `exec` once its sockets listen,
        # and the command writes their names to a pipe that sway inherits;
        # the pipe ends with no line when sway ends instead. (The socket's
        # file would not do: it is there before sway listens on it.)
        ready, said = os.pipe()
        config = os.path.join(server, "config")
        with open(config, "w") as f:
            f.write(CONFIG.format(size=self.size, ready=said))
        shutil.chown(config, "nobody", "nogroup")  # readable by sway whatever the umask
        env = {k: v for k, v in os.environ.items() if k not in CONNECTIONS}
        env.update(XDG_RUNTIME_DIR=server, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                   WLR_RENDERER="pixman")
        self.log = os.path.join(server, "log")
        with open(self.log, "w") as log:
            self._spawn(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                         "sway", "-c", config], env=env, stdout=log, stderr=log,
                        pass_fds=(said,))
        os.close(said)
        with os.fdopen(ready, "rb") as f:
            if not select.select([f], [], [], TIMEOUT)[0]:
                raise RuntimeError(f"sway did not start within {TIMEOUT} s: {self._said()}")
            names = f.readline().split()  # the whole line, written at once, or the end
        if len(names) != 2:
            raise RuntimeError(f"sway did not start: {self._said()}")
        self.socket = os.path.join(server, names[0].decode())
        self.ipc = names[1].decode()
        self.env = {k: v for k, v in os.environ.items()
                    if k not in CONNECTIONS + ("QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
        self.env.update(WAYLAND_DISPLAY=self.socket, XDG_RUNTIME_DIR=client, LANG="C.UTF-8",
                        LC_ALL="", LANGUAGE="")
        # sway's events, on a connection of their own: sway answers the
        # subscription once it holds.
        self.events = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.events.connect(self.ipc)
        payload = b'["window", "input"]'
        self.events.sendall(IPC.pack(MAGIC, len(payload), SUBSCRIBE) + payload)
        deadline = time.monotonic() + TIMEOUT
        if self._message(deadline, "the subscription to sway's events") != {"success": True}:
            raise RuntimeError("sway did not take the subscription to its events")
        # The seat has a keyboard only while some client gives it one. A
        # wtype that ends gives it one only for its own keys: a client that
        # sees the keyboard come asks for it then, too late for the first
        # press, which it finds among the keys held at its keyboard's entry
        # and takes for no press. (That is why wtype needs a delay, -s, to
        # be seen in a session without it.) So a wtype that only waits holds
        # a keyboard for the whole session, from before the first client;
        # sway's event for its keymap says that the keyboard is there.
        self.keyboard = self._spawn(["wtype", "-s", str(3600 * 1000)], env=self.env)
        while self._message(deadline, "the session's keyboard").get("change") != "xkb_keymap":
            pass

    def _folder(self):
        folder = tempfile.mkdtemp(prefix="boltomozg-wayland-")  # mode 0700
        self.folders.append(folder)
        return folder

    def _spawn(self, args, **options):
        process = subprocess.Popen(args, stdin=subprocess.DEVNULL, **options)
        self.processes.append(process)
        return process

    def _said(self):
        with open(self.log, errors="replace") as f:
            return f.read()[-2000:]

    def __exit__(self, *exc):
        # sway's only child, the command that wrote the readiness line, has
        # ended by then; the clients started here end first, sway after them.
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(TIMEOUT)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if hasattr(self, "events"):
            self.events.close()
        for folder in self.folders:
            shutil.rmtree(folder, ignore_errors=True)

    def _message(self, deadline, what, also=()):
        """sway's next IPC message on the events' connection, its payload
        decoded; None when one of `also` is readable first."""
        while True:
            if len(self.buffer) >= IPC.size:
                _, length, _ = IPC.unpack_from(self.buffer)
                if len(self.buffer) >= IPC.size + length:
                    payload = self.buffer[IPC.size:IPC.size + length]
                    self.buffer = self.buffer[IPC.size + length:]
                    return json.loads(payload)
            ready, _, _ = select.select([self.events, *also], [], [],
                                        max(deadline - time.monotonic(), 0))
            if not ready:
                raise AssertionError(f"nothing within {TIMEOUT} s for {what}")
            if self.events not in ready:
                return None
            chunk = self.events.recv(65536)
            if not chunk:
                raise RuntimeError(f"sway ended while {what} was awaited: {self._said()}")
            self.buffer += chunk

    def swaymsg(self, *args):
        """swaymsg on this session's IPC socket, its answer decoded; e.g.
        swaymsg("-t", "get_tree") or swaymsg("output * bg #204060 solid_color")."""
        done = subprocess.run(["swaymsg", "-s", self.ipc, "-r", *args], stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=TIMEOUT, check=True)
        return json.loads(done.stdout)

    def window(self, id):
        """The window `id` as sway's tree has it now, or None."""
        nodes = [self.swaymsg("-t", "get_tree")]
        while nodes:
            node = nodes.pop()
            if node["id"] == id:
                return node
            nodes += node.get("nodes", []) + node.get("floating_nodes", [])
        return None

    def next_window(self, seen, program, what):
        """The tree's node of a window of `program` not in `seen` (ids), once
        it has the focus, as sway gives new windows; fails when `program` ends
        first."""
        deadline = time.monotonic() + TIMEOUT
        if program.poll() is None:
            ended = os.pidfd_open(program.pid)
            try:
                while True:
                    event = self._message(deadline, what, also=(ended,))
                    if event is None:
                        break
                    container = event.get("container") or {}
                    if (event.get("change") != "focus" or container.get("pid") != program.pid
                            or container["id"] in seen):
                        continue
                    seen.add(container["id"])
                    node = self.window(container["id"])
                    if node is not None and node["focused"]:
                        return node
            finally:
                os.close(ended)
        program.wait()
        said = program.stderr.read().decode(errors="replace") if program.stderr else ""
        raise AssertionError(f"the program ended (code {program.returncode}) "
                             f"while {what} was awaited; it said: {said}")

    def key(self, key):
        """Types `key` into the focused window: a keysym name, with modifiers
        before it as in "alt+r" or "shift+Tab"."""
        assert self.keyboard.poll() is None, "the session's keyboard has gone"
        *modifiers, name = key.split("+")
        args = [a for m in modifiers for a in ("-M", m)] + ["-k", name]
        args += [a for m in reversed(modifiers) for a in ("-m", m)]
        subprocess.run(["wtype", *args], env=self.env, stdin=subprocess.DEVNULL, check=True,
                       timeout=TIMEOUT)

    def stop_compositor(self):
        """Ends sway at once, as a compositor that crashes ends, under its
        clients."""
        self.processes[0].kill()
        self.processes[0].wait()

    def grab(self, geometry=None):
        """A PPM picture of the output, or of its part `geometry` ("X,Y WxH")."""
        where = ["-g", geometry] if geometry else []
        return subprocess.run(["grim", "-t", "ppm", *where, "-"], env=self.env,
                              stdin=subprocess.DEVNULL, capture_output=True, check=True,
                              timeout=TIMEOUT).stdout
