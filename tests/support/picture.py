"""Pictures of windows on a virtual display, taken once they have stopped
changing: a program paints its window after showing it, so a picture taken
at once may show it half drawn.

    python3 -m picture [--locale LOCALE] [--window-manager COMMAND]
                       OUT.png WINDOW-NAME PROGRAM [ARGUMENT...]

starts PROGRAM on a display of its own, waits for its first visible window
whose name matches WINDOW-NAME, and saves the still picture of it. With a
window manager (COMMAND, split at blanks, started on the display first) the
picture is of the window's frame, title bar included, once the window
manager has made the window the active one. The window manager gets a home
and XDG folders of its own, removed afterwards, and it ends with everything
it started (a session bus and the services that bus started, say)."""
import argparse
import ctypes
import os
import signal
import subprocess
import tempfile
import time

from Xlib import X
from Xlib import display as xlib_display

from xdisplay import XDisplay

TIMEOUT = 30


def grab(env, window):
    """The window's pixels as a PPM image, by ImageMagick's import."""
    return subprocess.run(["import", "-window", str(window), "-depth", "8", "-strip", "ppm:-"],
                          env=env, stdin=subprocess.DEVNULL, capture_output=True, check=True,
                          timeout=TIMEOUT).stdout


def drawn(ppm):
    """Whether anything is drawn: a window not painted yet is of one colour."""
    width, height = ppm.split(maxsplit=3)[1:3]  # "P6", width, height, "255\n" and the pixels
    pixels = ppm[-3 * int(width) * int(height):]
    return pixels != pixels[:3] * (len(pixels) // 3)


def still(take, what, timeout=TIMEOUT, unlike=None):
    """A picture as PPM bytes from `take`, once two in a row are the same,
    show something drawn and differ from `unlike` (an earlier still picture
    that a change on screen is awaited to redraw)."""
    deadline = time.monotonic() + timeout
    last, ppm = None, take()
    while ppm != last or not drawn(ppm) or ppm == unlike:
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} did not stop changing within {timeout} s")
        last, ppm = ppm, take()
    return ppm


def png(ppm):
    return subprocess.run(["convert", "ppm:-", "-strip", "png:-"], input=ppm,
                          capture_output=True, check=True, timeout=TIMEOUT).stdout


def still_picture(env, window="root", timeout=TIMEOUT):
    """The X window's still picture (see still) as PNG bytes."""
    return png(still(lambda: grab(env, window), f"window {window}", timeout))


def await_window_manager(display, process):
    """Returns once the window manager has taken the screen (owns the
    WM_S0 selection, as every window manager does); fails when it ends
    first. A window that is mapped while the window manager starts may be
    left unmapped."""
    x = xlib_display.Display(display.name)
    try:
        selection = x.intern_atom("WM_S0")
        deadline = time.monotonic() + TIMEOUT
        while x.get_selection_owner(selection) == X.NONE:
            if process.poll() is not None:
                said = process.stderr.read().decode(errors="replace") if process.stderr else ""
                raise AssertionError(f"the window manager ended (code {process.returncode}): "
                                     + said)
            if time.monotonic() > deadline:
                raise AssertionError(f"the window manager did not start within {TIMEOUT} s")
            time.sleep(0.02)  # polling the server for the window manager's start
    finally:
        x.close()


def managed_frame(display, window, processes):
    """The frame that the window manager has put the window in, once it has
    made the window the active one and so drawn its title bar as such; fails
    when one of `processes` ends first."""
    x = xlib_display.Display(display.name)
    try:
        client = x.create_resource_object("window", int(window))
        active = x.intern_atom("_NET_ACTIVE_WINDOW")
        root = x.screen().root
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            for process in processes:
                if process.poll() is not None:
                    raise AssertionError(f"{process.args[0]} ended (code {process.returncode}) "
                                         "while the window's frame was awaited")
            frame = client
            while (parent := frame.query_tree().parent) != root:
                frame = parent
            said = root.get_full_property(active, 0)
            # The window is the first value: xfwm4 writes a second one after it.
            if frame != client and said is not None and list(said.value[:1]) == [client.id]:
                return frame.id
            time.sleep(0.02)  # polling the server for the window manager's work
        raise AssertionError(f"the window manager did not frame and activate {window} "
                             f"within {TIMEOUT} s")
    finally:
        x.close()


def started(args, env, **options):
    return subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, **options)


def adopt_orphans():
    """Makes the processes that this one's descendants leave behind its own
    children (Linux's child subreaper) rather than init's, so that they can
    be awaited: a session bus starts its services that way."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(36, 1, 0, 0, 0) != 0:  # PR_SET_CHILD_SUBREAPER
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def start_group(args, env):
    """The process of `args` in a process group of its own, which
    everything it starts stays in (see end_group)."""
    adopt_orphans()
    return started(args, env, start_new_session=True)


def end_group(process):
    """Kills the process started by start_group and everything in its group,
    and returns once they are all gone: they are children of this process
    (see adopt_orphans) once their parents in the group have ended. Killed,
    not told to end: xfwm4 was seen to hang on SIGTERM."""
    os.killpg(process.pid, signal.SIGKILL)
    process.wait()
    while True:
        try:
            os.waitpid(-process.pid, 0)
        except ChildProcessError:
            return


def private_folders(root):
    """HOME and the XDG folders, all under `root`, so that nothing is read
    from or left in the user's own."""
    folders = {"HOME": "home", "XDG_CONFIG_HOME": "config", "XDG_CACHE_HOME": "cache",
               "XDG_DATA_HOME": "data", "XDG_STATE_HOME": "state", "XDG_RUNTIME_DIR": "runtime"}
    env = {}
    for variable, name in folders.items():
        env[variable] = os.path.join(root, name)
        os.mkdir(env[variable], 0o700)  # the runtime folder must be the user's alone
    return env


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--locale", help="LANG for the program, C.UTF-8 by default")
    parser.add_argument("--window-manager", metavar="COMMAND")
    parser.add_argument("out")
    parser.add_argument("name")
    parser.add_argument("program", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    if not options.program:
        parser.error("no program given")

    with XDisplay() as display, tempfile.TemporaryDirectory() as home:
        env = dict(display.env)
        if options.locale:
            env["LANG"] = options.locale
        manager, program = None, None
        try:
            if options.window_manager:
                manager = start_group(options.window_manager.split(),
                                      dict(env, **private_folders(home)))
                await_window_manager(display, manager)
            program = started(options.program, env)
            window = display.next_window(set(), program, "its first window", options.name)
            if manager:
                window = managed_frame(display, window, [manager, program])
            picture = still_picture(env, window)
        finally:
            if program:
                program.kill()
                program.wait()
            if manager:
                end_group(manager)
    with open(options.out, "wb") as f:
        f.write(picture)
    print("wrote " + options.out)


if __name__ == "__main__":
    main()
