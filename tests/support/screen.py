"""What a program shows on a pseudo-terminal, read as it comes, and keys typed
at it. Classes that hold the terminal's master side in `self.master` take
these methods."""
import codecs
import fcntl
import os
import select
import struct
import termios
import time

TIMEOUT = 30


class Screen:
    output = ""
    seen = 0
    encoding = "utf-8"  # the terminal's charset

    def expect(self, text):
        """Waits until `text` appears after what was expected before; gives
        what came between the two."""
        deadline = time.monotonic() + TIMEOUT
        while text not in self.output[self.seen:]:
            ready, _, _ = select.select([self.master], [], [], max(deadline - time.monotonic(), 0))
            if not ready:
                raise AssertionError(f"waited {TIMEOUT} s for {text!r}; the screen ends with:\n"
                                     + self.output[-400:])
            self.output += self.read_text()
        start = self.output.index(text, self.seen)
        skipped = self.output[self.seen:start]
        self.seen = start + len(text)
        return skipped

    def read_text(self):
        """What the terminal has to read now, decoded; a character cut in two
        by the read is completed by the next."""
        if "decoder" not in vars(self):
            self.decoder = codecs.getincrementaldecoder(self.encoding)("replace")
        return self.decoder.decode(os.read(self.master, 4096))

    def press(self, keys):
        """Types `keys`: text in the terminal's charset, or bytes as they are."""
        os.write(self.master, keys if isinstance(keys, bytes) else keys.encode(self.encoding))

    def set_size(self, columns, rows=24):
        """Gives the terminal a window of `columns` by `rows`."""
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
