"""Processes that a test starts, never left behind: whatever way a test
leaves its `with` block, the process is killed if it still runs, awaited,
and its pipes read to their end and closed."""
import contextlib

TIMEOUT = 30


def reap(process):
    """Ends `process` (a subprocess.Popen) if it still runs, awaits it and
    reads its pipes to their end."""
    if process.poll() is None:
        process.kill()
    process.communicate(timeout=TIMEOUT)


@contextlib.contextmanager
def reaped(process):
    """`process` for the time of a `with` block."""
    try:
        yield process
    finally:
        reap(process)
