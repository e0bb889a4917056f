#!/usr/bin/python3
"""The Linux program as the only client of an X server that resets whenever
its last client leaves, started again and again on a busy machine: every
start must show its box on the display, none may abort or fall back to the
terminal."""
import os
import subprocess
import sys
import unittest

from processes import reaped
from xdisplay import XDisplay

PROGRAM = "build/linux/boltomozg"
STARTS = 30
TIMEOUT = 30
BUSY = "while True: pass"


class ResettingServer(unittest.TestCase):
    def test_every_start_shows_its_box(self):
        # Load on every core this test may use, so that the server's resets
        # take long enough for a racing connection to meet one.
        cores = len(os.sched_getaffinity(0))
        burners = [subprocess.Popen([sys.executable, "-c", BUSY]) for _ in range(cores)]
        try:
            with XDisplay() as display:
                for start in range(STARTS):
                    with reaped(subprocess.Popen([PROGRAM, "/?"], env=display.env,
                                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                                 stderr=subprocess.PIPE)) as program:
                        what = f"the About box of start {start + 1}"
                        display.next_window(set(), program, what, "^О программе$")
                        display.xdotool("key", "Return")
                        out, err = program.communicate(timeout=TIMEOUT)
                    self.assertEqual((program.returncode, out), (0, b""), err)
        finally:
            for burner in burners:
                burner.kill()
                burner.wait()


if __name__ == "__main__":
    if len(sys.argv) > 1:
        PROGRAM = sys.argv.pop(1)
    unittest.main()
