"""A command run in a private view of this machine: in a mount namespace of
its own, the system's folders and /tmp are overlaid by memory file systems,
so that whatever it installs, writes or removes there (dpkg's
database, apt's logs and caches, the files of a package) is gone when it ends
and the machine itself never sees it. Needs root, for the namespace.

    python3 privatesystem.py SCRATCH COMMAND [ARGUMENT...]

runs COMMAND so; SCRATCH is an empty folder that holds the overlays' own
layers, seen empty from outside. However it is started, it first takes a
mount namespace of its own, whose mounts reach no other namespace, and
refuses to mount anything where it cannot.
"""
import ctypes
import os
import subprocess
import sys

# Where packages and their maintainer scripts write: /usr for the files,
# /etc and /var for dpkg, apt, man-db and the triggers; /tmp for what they
# leave in passing.
OVERLAID = ("/usr", "/etc", "/var", "/opt")


CLONE_NEWNS = 0x00020000


def run(command, scratch, **options):
    """Runs `command` (a list) in a private view (see above); returns the
    finished process as subprocess.run does."""
    if os.geteuid() != 0:
        raise PermissionError("a private view of the system needs root (a mount namespace)")
    return subprocess.run([sys.executable, os.path.abspath(__file__), scratch, *command],
                          **options)


def leave_shared_mounts():
    """This process (and what it starts) in a new mount namespace whose
    mounts propagate nowhere, so that nothing mounted below reaches the
    namespace it was started in. Raises OSError where that cannot be."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWNS) != 0:
        error = ctypes.get_errno()
        raise OSError(error, f"no mount namespace of its own: {os.strerror(error)}")
    mount("--make-rprivate", "/")


def mount(*args):
    subprocess.run(["mount", *args], check=True, stdin=subprocess.DEVNULL)


def enter(scratch):
    """In the new namespace: the memory file systems mounted over the
    system's folders."""
    mount("-t", "tmpfs", "-o", "mode=0700", "boltomozg-private", scratch)
    for folder in OVERLAID:
        if not os.path.isdir(folder) or os.path.islink(folder):
            continue
        layers = os.path.join(scratch, folder.strip("/"))
        upper, work = os.path.join(layers, "upper"), os.path.join(layers, "work")
        os.makedirs(upper)
        os.makedirs(work)
        mount("-t", "overlay", "-o", f"lowerdir={folder},upperdir={upper},workdir={work}",
              "boltomozg-private", folder)
    # /tmp overlaid too, not replaced, so that a checkout under /tmp stays
    # seen; its layers on a memory file system outside it, which the
    # overlay must not overlap.
    mount("-t", "tmpfs", "-o", "mode=0700", "boltomozg-private", "/dev/shm")
    os.makedirs("/dev/shm/tmp/upper")
    os.makedirs("/dev/shm/tmp/work")
    os.chmod("/dev/shm/tmp/upper", 0o1777)
    mount("-t", "overlay", "-o",
          "lowerdir=/tmp,upperdir=/dev/shm/tmp/upper,workdir=/dev/shm/tmp/work",
          "boltomozg-private", "/tmp")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    try:
        leave_shared_mounts()
    except OSError as error:
        sys.exit(f"privatesystem.py: {error.strerror}; nothing mounted")
    enter(sys.argv[1])
    os.execvp(sys.argv[2], sys.argv[2:])
