"""Processes that a test starts, never left behind: whatever way a test
leaves its `with` block, the process is killed if it still runs, awaited,
and its pipes read to their end and closed."""
import contextlib

TIMEOUT = 30


@contextlib.contextmanager
def reaped(process):
    """`process` (a subprocess.Popen) for the time of a `with` block."""
    try:
        yield process
    finally:
        if process.poll() is None:
            process.kill()
        process.communicate(timeout=TIMEOUT)
