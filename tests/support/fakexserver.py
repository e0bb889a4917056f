"""A peer that answers an X client's connection with a setup of the test's
own, and then reads its requests and says nothing: for what a client does
with a setup that no real server sends.

    with FakeXServer(listener, setup(maximum_request_length=0)):
        ...

The setup says success; what it holds is built by `setup`, in the byte order
that the client asks for.
"""
import select
import socket
import struct
import threading

from xdisplay import reserved_numbers

TIMEOUT = 30


def padded(length):
    """LENGTH bytes padded to the protocol's 4."""
    return length + -length % 4


def setup(maximum_request_length=0xFFFF, screens=1, kept=None):
    """A successful setup, as a function of the client's byte order ("<" or
    ">"): a 24-bit TrueColor display with `screens` screens of one depth and
    one visual each. `kept` cuts what follows the setup's first 8 bytes to
    that many, with its length field saying so, as a server that sends a
    setup shorter than its counts would."""
    def built(order):
        visual = struct.pack(order + "IBBHIII4x", 0x21, 4, 8, 256, 0xFF0000, 0xFF00, 0xFF)
        depth = struct.pack(order + "BxH4x", 24, 1) + visual
        screen = struct.pack(order + "IIIIIHHHHHHIBBBB", 0x100, 0x20, 0xFFFFFF, 0, 0,
                             1024, 768, 270, 203, 1, 1, 0x21, 0, 0, 24, 1) + depth
        vendor = b"fake"
        pixmap_format = struct.pack(order + "BBB5x", 24, 32, 32)
        body = struct.pack(order + "IIIIHHBBBBBBBB4x", 1, 0x200000, 0x1FFFFF, 256, len(vendor),
                           maximum_request_length, screens, 1, 0, 0, 32, 32, 8, 255)
        body += vendor.ljust(padded(len(vendor)), b"\0") + pixmap_format + screen * screens
        if kept is not None:
            body = body[:kept]
        return struct.pack(order + "BxHHH", 1, 11, 0, len(body) // 4) + body
    return built


class FakeXServer:
    """Answers every connection on `listener`, a bound stream socket, with
    `setup` (see above), for a `with` block."""

    def __init__(self, listener, setup):
        self.listener, self.setup = listener, setup
        self.listener.listen()
        self.stop, self.stopped = socket.socketpair()
        self.connections = []
        self.thread = threading.Thread(target=self.serve, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stopped.send(b"x")
        self.thread.join(TIMEOUT)
        for connection in self.connections + [self.stop, self.stopped]:
            connection.close()

    def serve(self):
        """Takes connections and reads from them until stopped: a client's
        setup request is answered once it is whole, and whatever comes
        after it is read and left unanswered."""
        waiting = {}  # connection: what it has sent of its setup request
        while True:
            ready = select.select([self.listener, self.stop, *waiting], [], [])[0]
            if self.stop in ready:
                return
            if self.listener in ready:
                connection, _ = self.listener.accept()
                self.connections.append(connection)
                waiting[connection] = b""
            for connection in set(ready) & set(waiting):
                data = connection.recv(65536)
                if not data:
                    del waiting[connection]
                elif waiting[connection] is not None:
                    waiting[connection] = self.answered(connection, waiting[connection] + data)

    def answered(self, connection, request):
        """The setup sent once REQUEST holds the whole setup request (None
        from then on); REQUEST itself until then. The request: byte order,
        protocol version, the lengths of the cookie's name and data, and
        both padded to 4 bytes."""
        if len(request) < 12:
            return request
        order = "<" if request[:1] == b"l" else ">"
        name, data = struct.unpack(order + "HH", request[6:10])
        if len(request) < 12 + padded(name) + padded(data):
            return request
        connection.sendall(self.setup(order))
        return None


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
