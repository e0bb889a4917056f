"""What a program shows on a pseudo-terminal, read as it comes, and keys typed
at it. Classes that hold the terminal's master side in `self.master` take
these methods."""
import os
import select
import time

TIMEOUT = 30


class Screen:
    output = ""
    seen = 0

    def expect(self, text):
        """Waits until `text` appears after what was expected before."""
        deadline = time.monotonic() + TIMEOUT
        while text not in self.output[self.seen:]:
            ready, _, _ = select.select([self.master], [], [], max(deadline - time.monotonic(), 0))
            if not ready:
                raise AssertionError(f"waited {TIMEOUT} s for {text!r}; the screen ends with:\n"
                                     + self.output[-400:])
            self.output += os.read(self.master, 4096).decode("utf-8", "replace")
        self.seen = self.output.index(text, self.seen) + len(text)

    def press(self, keys):
        os.write(self.master, keys.encode())
