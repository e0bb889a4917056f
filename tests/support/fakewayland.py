"""A Wayland peer of one kind on a socket of its own, as a compositor that
answers or one that does not, and a run with Qt's Wayland plugin hidden, as
where qt6-wayland is not installed.

    with Peer(ANSWERS, path):
        ...
"""
import glob
import os
import select
import shutil
import socket
import struct
import threading

TIMEOUT = 30

# A Wayland peer on the session's socket: "answers" the program's probe (the
# display's sync, answered with the callback's done and its delete_id) and
# then says nothing, "answers, then closes", "closes" at once, "says junk",
# "says nothing"; None for no Wayland display at all.
ANSWERS, ANSWERS_CLOSES, CLOSES, JUNK, SILENT = (
    "answers", "answers, then closes", "closes", "says junk", "says nothing")
PLATFORMS = "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms"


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
