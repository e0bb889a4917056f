#!/usr/bin/python3
"""The program under strace. On a pseudo-terminal, through whole runs: it
opens nothing for writing, creates or changes no file, writes only to its
terminal, opens no socket, and touches nothing in its home or working folder,
both of them fresh folders made for the run. With Qt boxes on an X display:
it creates or changes no file either, even where it has no run-time folder
of its own (for which Qt would make one); and as a user with no usable
run-time folder or home, the private folder that it makes for Qt is gone
after every way out: the last box answered, the display lost, a signal."""
import glob
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

import conversation_table as ct
import privatetmp
from screen import Screen
from xdisplay import XDisplay

PROGRAM = os.environ.get("BOLTOMOZG", "build/linux/boltomozg")
TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "conversation.tsv")
STRACE = shutil.which("strace") or "/usr/bin/strace"
TIMEOUT = 30

WRITES = {"write", "writev", "pwrite64", "pwritev", "pwritev2"}
TRACED = "%file,%network," + ",".join(sorted(WRITES))
# Calls that make, remove or change a file whatever their flags.
CHANGES = {
    "creat", "mkdir", "mkdirat", "mknod", "mknodat", "link", "linkat", "symlink", "symlinkat",
    "rename", "renameat", "renameat2", "unlink", "unlinkat", "rmdir", "truncate", "chmod",
    "fchmodat", "chown", "lchown", "fchownat", "utime", "utimes", "utimensat", "futimesat",
    "setxattr", "lsetxattr", "removexattr", "lremovexattr", "mount", "umount2", "swapon",
    "acct", "chroot", "pivot_root", "quotactl",
}
NETWORK = {
    "socket", "socketpair", "connect", "bind", "listen", "accept", "accept4", "sendto",
    "sendmsg", "sendmmsg", "recvfrom", "recvmsg", "recvmmsg", "shutdown", "getsockopt",
    "setsockopt", "getsockname", "getpeername",
}
WRITE_FLAGS = re.compile(r"\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND|TMPFILE)\b")
# pid, name, arguments; a call cut in two by another thread is read from its
# first half, which holds the arguments.
CALL = re.compile(r"^(?:\d+\s+)?(\w+)\((.*?)(?:\) += .*| <unfinished \.\.\.>)$")
# A string argument and the directory argument that may stand before it.
PATH = re.compile(r'(?:((?:AT_FDCWD|-?\d+)(?:<((?:[^>\\]|\\.)*)>)?), )?"((?:[^"\\]|\\.)*)"')
FD = re.compile(r"^-?\d+<((?:[^>\\]|\\.)*)>")
# Calls that hand back a string in an argument, and how many of their strings
# are paths that they were given.
OUTPUTS = {"readlink": 1, "readlinkat": 1, "getcwd": 0, "execve": 1, "execveat": 1}


def unescape(text):
    return re.sub(r"\\(.)", r"\1", text)


def inside(path, folder):
    path = os.path.realpath(path)
    return path == folder or path.startswith(folder + os.sep)


def calls(log):
    """Each traced call of the log: its line, name and arguments."""
    for line in log.splitlines():
        match = CALL.match(line)
        if match:
            yield line, *match.groups()


def violations(log, home, cwd):
    """What the traced calls did that a program persisting nothing must not."""
    found = []
    for line, name, args in calls(log):
        if name in NETWORK:
            found.append(f"uses the network: {line}")
            continue
        if name in CHANGES:
            found.append(f"changes the file system: {line}")
        if name in ("open", "openat", "openat2") and WRITE_FLAGS.search(args):
            found.append(f"opens for writing: {line}")
        if name in WRITES:
            fd = FD.match(args)
            if not fd or not re.fullmatch(r"/dev/pts/\d+", unescape(fd.group(1))):
                found.append(f"writes elsewhere than to its terminal: {line}")
            continue
        paths = PATH.findall(args)[:OUTPUTS.get(name, None)]
        for dirfd, dirpath, path in paths:
            path = unescape(path)
            if path == "" and "AT_EMPTY_PATH" in args:
                continue  # the open file itself, opened by path before
            if dirpath:
                path = os.path.join(unescape(dirpath), path)
            elif not path.startswith("/"):
                path = os.path.join(cwd, path)  # AT_FDCWD, or a call without a folder
            for folder, what in ((home, "home"), (cwd, "working")):
                if inside(path, folder):
                    found.append(f"touches its {what} folder: {line}")
    return found


class Traced(Screen):
    """A program under strace on a fresh pseudo-terminal, in fresh home and
    working folders, with no display."""

    def __init__(self, argv, env=None):
        self.folders = [os.path.realpath(tempfile.mkdtemp(prefix=p)) for p in
                        ("bolt-home-", "bolt-cwd-", "bolt-trace-")]
        self.home, self.cwd, traces = self.folders
        self.log = os.path.join(traces, "strace.log")
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG")
                       and not k.startswith(("XDG_", "LC_"))}
        # English boxes, each text on one line: the table's words as they are.
        environment.update(HOME=self.home, PWD=self.cwd, LANG="C.UTF-8", COLUMNS="1000",
                           **(env or {}))
        self.master, slave = pty.openpty()
        self.process = subprocess.Popen(
            [STRACE, "-f", "-qq", "-y", "-s", "4096", "-o", self.log, "-e", "trace=" + TRACED,
             *argv], stdin=slave, stdout=slave, stderr=slave, cwd=self.cwd, env=environment,
            start_new_session=True)
        os.close(slave)

    def finish(self):
        """The exit code and the trace; the folders are removed."""
        try:
            code = self.process.wait(TIMEOUT)
            # What is still on its way to the screen, so that the terminal
            # never blocks the program's last writes.
            while select.select([self.master], [], [], 0)[0]:
                try:
                    data = os.read(self.master, 4096)
                except OSError:
                    break
                if not data:
                    break
                self.output += data.decode("utf-8", "replace")
            with open(self.log, encoding="utf-8", errors="replace") as log:
                trace = log.read()
            return code, trace, violations(trace, self.home, self.cwd)
        finally:
            os.close(self.master)
            for folder in self.folders:
                shutil.rmtree(folder, ignore_errors=True)


def desktop_changes(log):
    """What the traced calls of a Qt run changed in the file system: Qt's
    libraries look around, so only the calls that succeeded count."""
    found = []
    for line, name, args in calls(log):
        if name in CHANGES:
            found.append(f"changes the file system: {line}")
        elif name in ("open", "openat", "openat2") and WRITE_FLAGS.search(args):
            paths = [unescape(path) for _, _, path in PATH.findall(args)]
            if paths != ["/dev/null"]:
                found.append(f"opens for writing: {line}")
    return found


def longest_conversation(path):
    """The longest conversation, from the table: each box's text, the key
    that answers it (Enter on a remark, the button's initial letter on a
    question) and the button that the key presses."""
    table = ct.load(path)
    return [(table[box].text, "\r" if table[box].remark else button[0].lower(), button)
            for box, button in ct.longest(table)]


# A user without a run-time folder of its own: (what, HOME, XDG_RUNTIME_DIR,
# whether the program makes a folder of its own for Qt), HOME "0700" and
# "0755" folders of the user's own, "foreign" a 0700 folder of another
# user's. A private home serves as the folder.
UNUSABLE = (
    ("HOME unset", None, None, True),
    ("HOME open to others", "0755", None, True),
    ("HOME private", "0700", None, False),
    ("HOME private, XDG_RUNTIME_DIR another user's", "0700", "foreign", False),
    ("HOME open to others, XDG_RUNTIME_DIR another user's", "0755", "foreign", True),
)
# How the run ends: Enter on the About box, the display's server ending
# under it, or a signal sent to it.
WAYS_OUT = ("the box answered", "the display lost", signal.SIGTERM, signal.SIGHUP)
NOBODY = 65534


def answer_the_about_box(display, process):
    """The About box of PROCESS found on the display and answered with
    Enter; its standard output and error once it has ended (killed where it
    does not end in time)."""
    try:
        display.next_window(set(), process, "the About box", "^О программе$")
        display.xdotool("key", "Return")
        return process.communicate(timeout=TIMEOUT)
    finally:
        process.kill()


def traced_pid(tracer):
    """The program that strace started: strace's one child."""
    children = []
    for task in glob.glob(f"/proc/{tracer.pid}/task/*/children"):
        with open(task) as f:
            children += f.read().split()
    return int(children[0])


class NothingPersisted(unittest.TestCase):
    def run_program(self, args, boxes):
        traced = Traced([PROGRAM, *args])
        for text, key, button in boxes:
            traced.expect(text)
            traced.expect("(keys: ")
            traced.press(key)
            traced.expect("-> " + button)
        code, trace, found = traced.finish()
        self.assertEqual(code, 0, traced.output[-400:])
        # The trace saw the program: its start and its boxes on the terminal.
        self.assertTrue(re.search(r'execve\("' + re.escape(PROGRAM) + r'", .*\) = 0', trace),
                        "the program's start is not in the trace")
        self.assertTrue(re.search(r'\bwrite\(1</dev/pts/\d+>, "(\\n)?=== ', trace),
                        "no box written to the terminal in the trace")
        self.assertEqual(found, [])

    def test_the_longest_conversation(self):
        self.run_program([], longest_conversation(TABLE))

    def test_the_about_box(self):
        self.run_program(["/?"], [("Версия 2.6.x64", "\r", "OK")])

    def test_the_desktop_boxes_without_a_run_time_folder(self):
        # Qt makes one (in the temporary folder, or where XDG_RUNTIME_DIR
        # points) when it finds none of the user's; the program gives it an
        # existing one instead: here the home folder, private as a home is.
        with XDisplay(reset=False) as display:
            for runtime in (None, "missing"):
                with self.subTest(XDG_RUNTIME_DIR=runtime), \
                        tempfile.TemporaryDirectory() as folder:
                    temporary, home, log = (os.path.join(folder, name)
                                            for name in ("tmp", "home", "strace.log"))
                    os.mkdir(temporary)
                    os.mkdir(home, 0o700)
                    env = {k: v for k, v in display.env.items() if k != "XDG_RUNTIME_DIR"}
                    env.update(TMPDIR=temporary, HOME=home)
                    if runtime is not None:
                        env["XDG_RUNTIME_DIR"] = os.path.join(temporary, runtime)
                    program = subprocess.Popen(
                        [STRACE, "-f", "-z", "-qq", "-y", "-s", "4096", "-o", log,
                         "-e", "trace=%file", PROGRAM, "/?"], env=env, cwd=home,
                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                        stderr=subprocess.PIPE)
                    out, err = answer_the_about_box(display, program)
                    self.assertEqual(program.returncode, 0, err)
                    with open(log, encoding="utf-8", errors="replace") as trace:
                        trace = trace.read()
                    self.assertIn("libQt6Widgets", trace, "the boxes were not Qt's")
                    self.assertEqual(desktop_changes(trace), [])
                    self.assertEqual(os.listdir(temporary), [])
                    self.assertEqual(os.listdir(home), [])
                    self.assertNotIn(b"QStandardPaths", err)
                    self.assertEqual(out, b"")

    def test_a_user_without_a_run_time_folder_leaves_none_behind(self):
        # The program and its module where the user can run them.
        with tempfile.TemporaryDirectory() as folder:
            os.chmod(folder, 0o755)
            program = shutil.copy(PROGRAM, folder)
            shutil.copy(os.path.join(os.path.dirname(PROGRAM), "libboltomozg-qt.so"), folder)
            for what, home, runtime, makes in UNUSABLE:
                for way in WAYS_OUT:
                    with self.subTest(what, way=str(way)), XDisplay(reset=False) as display:
                        self.run_as_nobody(program, display, home, runtime, makes, way)

    def run_as_nobody(self, program, display, home, runtime, makes, way):
        with tempfile.TemporaryDirectory() as folder:
            os.chmod(folder, 0o755)
            temporary, log = os.path.join(folder, "tmp"), os.path.join(folder, "strace.log")
            os.mkdir(temporary)
            os.chmod(temporary, 0o1777)
            env = {k: v for k, v in display.env.items()
                   if k not in ("XDG_RUNTIME_DIR", "HOME", "TMPDIR")}
            env["TMPDIR"] = temporary
            if home is not None:
                env["HOME"] = os.path.join(folder, "home")
                os.mkdir(env["HOME"], int(home, 8))
                os.chown(env["HOME"], NOBODY, NOBODY)
            if runtime == "foreign":
                env["XDG_RUNTIME_DIR"] = os.path.join(folder, "root's")
                os.mkdir(env["XDG_RUNTIME_DIR"], 0o700)
            before = sorted(os.listdir(temporary)), sorted(os.listdir(folder))
            tracer = subprocess.Popen(
                [STRACE, "-f", "-qq", "-o", log, "-e", "trace=%file",
                 "setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                 program, "/?"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                stderr=subprocess.PIPE)
            try:
                display.next_window(set(), tracer, "the About box", "^О программе$")
                if way == "the box answered":
                    display.xdotool("key", "Return")
                elif way == "the display lost":
                    display._stop()
                else:
                    os.kill(traced_pid(tracer), way)
                out, err = tracer.communicate(timeout=TIMEOUT)
            finally:
                tracer.kill()
            with open(log, encoding="utf-8", errors="replace") as trace:
                trace = trace.read()
            self.assertIn("libQt6Widgets", trace, "the boxes were not Qt's")
            # The temporary folder, the home and their neighbours as they were.
            self.assertEqual((sorted(os.listdir(temporary)), sorted(os.listdir(folder))),
                             (before[0], sorted(before[1] + ["strace.log"])), err)
            if home is not None:
                self.assertEqual(os.listdir(env["HOME"]), [], err)
            # What it made was the run's folder, and it took it away again.
            made = re.findall(r'mkdir\("([^"]*)", 0700\) = 0', trace)
            removed = re.findall(r'rmdir\("([^"]*)"(?:\)| <unfinished \.\.\.>)', trace)
            self.assertEqual(len(made), 1 if makes else 0, made)
            for folder in made:
                self.assertTrue(folder.startswith(temporary + "/boltomozg-"), made)
                self.assertIn(folder, removed, "made and left")
            self.assertNotIn(b"QStandardPaths", err)
            self.assertEqual(out, b"")
            # Ended by the signal, as it would be without the folder; strace
            # ends by its program's signal too.
            self.assertEqual(tracer.returncode, -way if isinstance(way, signal.Signals) else 0,
                             err)

    def test_a_temporary_folder_that_takes_no_folder_gives_way_to_tmp(self):
        # As a user with no run-time folder and no home, where TMPDIR names
        # no folder that the user can make one in: the private folder is made
        # in /tmp (here one of the run's own), so that Qt says nothing, and
        # is gone after the run.
        with tempfile.TemporaryDirectory() as folder, XDisplay(reset=False) as display:
            os.chmod(folder, 0o755)
            programs = os.path.join(folder, "programs")
            os.mkdir(programs)
            shutil.copy(PROGRAM, programs)
            shutil.copy(os.path.join(os.path.dirname(PROGRAM), "libboltomozg-qt.so"), programs)
            closed = os.path.join(folder, "closed")
            os.mkdir(closed, 0o755)  # root's
            with open(os.path.join(folder, "a file"), "w"):
                pass
            os.mkdir(os.path.join(folder, "tmp"), 0o1777)  # where the relative one leads
            for what, temporary in (("a folder closed to the user", closed),
                                    ("a file", os.path.join(folder, "a file")),
                                    ("missing", os.path.join(folder, "missing")),
                                    ("relative", "tmp")):
                with self.subTest(TMPDIR=what):
                    private = tempfile.mkdtemp(dir=folder)
                    os.chmod(private, 0o1777)
                    log = os.path.join(folder, "strace.log")
                    env = {k: v for k, v in display.env.items()
                           if k not in ("XDG_RUNTIME_DIR", "HOME")}
                    env["TMPDIR"] = temporary
                    # X's socket is the abstract one: the file is in the
                    # machine's /tmp, not in this one.
                    program = os.path.join(programs, os.path.basename(PROGRAM))
                    tracer = subprocess.Popen(
                        [STRACE, "-f", "-qq", "-o", log, "-e", "trace=%file",
                         *privatetmp.argv(private, programs, [
                             "setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}",
                             "--clear-groups", privatetmp.seen(program, programs), "/?"])],
                        env=env, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                        stderr=subprocess.PIPE)
                    out, err = answer_the_about_box(display, tracer)
                    self.assertEqual((tracer.returncode, out), (0, b""), err)
                    self.assertNotIn(b"QStandardPaths", err)
                    self.assertNotIn(b"runtime directory", err)
                    with open(log, encoding="utf-8", errors="replace") as trace:
                        trace = trace.read()
                    made = re.findall(r'mkdir\("([^"]*)", 0700\) = 0', trace)
                    self.assertEqual(len(made), 1, made)
                    self.assertTrue(made[0].startswith("/tmp/boltomozg-"), made)
                    self.assertRegex(trace, r'rmdir\("' + re.escape(made[0]) + '"')
                    self.assertEqual(os.listdir(private), ["program"])
                    self.assertEqual(sorted(os.listdir(folder)),
                                     sorted(["programs", "closed", "a file", "tmp", "strace.log",
                                             os.path.basename(private)]))
                    self.assertEqual(os.listdir(os.path.join(folder, "tmp")), [])
                    shutil.rmtree(private)

    def test_the_checks_see_what_a_program_leaves_behind(self):
        # A program that does each forbidden thing once; the checks must see
        # every one of them, or a clean result above would mean nothing.
        script = (
            "import os, socket\n"
            "try:\n open(os.path.expanduser('~/.boltomozgrc')).close()\n"
            "except OSError:\n pass\n"
            "open('answers.txt', 'w').write('Yes')\n"
            "os.mkdir('/tmp/' + os.path.basename(os.getcwd()) + '-made')\n"
            "os.rmdir('/tmp/' + os.path.basename(os.getcwd()) + '-made')\n"
            "socket.socket(socket.AF_INET, socket.SOCK_DGRAM).connect(('127.0.0.1', 9))\n")
        traced = Traced(["/usr/bin/python3", "-S", "-c", script])
        code, _, found = traced.finish()
        self.assertEqual(code, 0, traced.output)
        text = "\n".join(found)
        for kind in ("touches its home folder: ", "touches its working folder: ",
                     "opens for writing: ", "writes elsewhere than to its terminal: ",
                     "changes the file system: ", "uses the network: "):
            self.assertIn(kind, text)
        self.assertRegex(text, r"touches its home folder: .*\.boltomozgrc")
        self.assertRegex(text, r"opens for writing: .*answers\.txt")


if __name__ == "__main__":
    if len(sys.argv) > 1:
        PROGRAM = sys.argv.pop(1)
    if len(sys.argv) > 1:
        TABLE = sys.argv.pop(1)
    # The runs start in other folders.
    PROGRAM = os.path.realpath(PROGRAM)
    unittest.main()
