"""A command in a mount namespace of its own whose /tmp is a folder of the
test's: what the run finds in /tmp (X's locks and sockets, the place of a
run-time folder) is the test's, and what it leaves there is not in the
machine's. The program's folder is seen as SEEN, so that a build folder
under /tmp stays reachable.

    argv = privatetmp.argv(private, programs, [privatetmp.seen(program, programs), "/?"])
"""
import os

SEEN = "/tmp/program"  # the program's folder, in the /tmp of the run's own


def seen(path, programs):
    """PATH under the folder PROGRAMS, as the run with a /tmp of its own sees it."""
    return os.path.join(SEEN, os.path.relpath(path, programs))


def argv(private, programs, command):
    """COMMAND (a list) with the folder PRIVATE as its /tmp and PROGRAMS seen
    as SEEN; as a user other than root, in a user namespace too."""
    os.mkdir(os.path.join(private, "program"))
    return ["unshare", "--mount", "--propagation", "private",
            *([] if os.geteuid() == 0 else ["--map-root-user"]), "sh", "-c",
            'mount --bind "$1" "$0/program" && mount --rbind "$0" /tmp && '
            'shift && exec "$@"', private, programs, *command]
