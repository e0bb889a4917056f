#!/usr/bin/python3
"""Benchmarks of Boltomozg against the alternatives: the size of the exe, the
time from start to the first box, the time from an answer to the next box and
the peak memory over the longest conversation. Prints a Markdown table.

    tools/run-python bench/bench.py --linux build/linux \\
        --windows build/windows --bench-linux build/bench-linux \\
        --bench-windows build/bench-windows

Every figure is the median of START_RUNS starts or RUNS conversations, after
warm-up rounds that are not counted. The alternatives take turns within each
round, in an order that rotates from round to round, and each ratio is the
median of the ratios within a round: the machines are shared and noisy, and
what one round suffers its neighbours share.

What is timed, always on a virtual display without a window manager:
  start to first box   process start (just before fork) to the MapNotify of
                       the box window on the root window; the terminal
                       program: to the last byte of its first prompt on a pty
  answer to next box   the key press (XTEST, as a keyboard sends it) to the
                       MapNotify of the next box; keys are pressed a "think
                       time" after a box was mapped, as a person would
  peak memory          the largest resident set of the process (wait4's
                       ru_maxrss, which for the shell script is its largest
                       zenity); the terminal program's VmHWM at its last
                       box, which leaves out the pages of this process
                       that ru_maxrss counts from before the exec; at the
                       first box, the VmHWM of a box on screen for the
                       think time

On GNOME (XDG_CURRENT_DESKTOP=GNOME) Qt takes GTK's theme where its GTK
platform theme plugin is installed: the program's first box is measured
there twice, in a mount namespace of the run's own whose folder of Qt's
theme plugins is a copy with that plugin and one without it.
"""

import argparse
import os
import pty
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import conversation_table as ct
import fakewayland
import screen as terminal_screen
import sizemap
import winesession as ws
import xdisplay
import xscreen

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(os.path.dirname(HERE), "tests", "conversation.tsv")
CONVERSATION = ct.load(TABLE)
GREETING = CONVERSATION["B01"].text
TIMEOUT = 60.0
START_RUNS = 21
RUNS = 9
WARMUP = 2  # rounds of starts; the conversations take one
THINK = 0.25  # seconds between a box on screen and the key that answers it

# The keys that choose each button: Return for the first button, as on the
# yardsticks' boxes, else a letter (Qt and Wine take it alone). zenity's buttons are
# reached with Return, Escape and Tab: a mnemonic (Alt+letter) would add GTK's
# 250 ms "pressed" flash to every box, which is not what is measured.
QT_KEYS = {"Yes": ["Return"], "No": ["n"], "OK": ["Return"], "Retry": ["r"]}
WINE_KEYS = QT_KEYS
ZENITY_KEYS = {"Yes": ["Return"], "No": ["Escape"], "OK": ["Return"], "Retry": ["Tab", "Return"]}
TERMINAL_KEYS = {"Yes": "y", "No": "n", "OK": "\r", "Retry": "r"}

# Qt's platform theme plugins, and the one that brings GTK's theme
# (qt6-gtk-platformtheme).
THEMES = os.path.join(os.path.dirname(fakewayland.PLATFORMS), "platformthemes")
GTK_THEME = "libqgtk3.so"
GNOME = {"XDG_CURRENT_DESKTOP": "GNOME"}


def longest_path():
    """The buttons pressed along the longest conversation, box by box."""
    return [button for _, button in ct.longest(CONVERSATION)]


def wait_usage(process):
    """Waits for the process; gives its exit code and its peak RSS in KiB."""
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return process.returncode, usage.ru_maxrss


def peak_rss(pid):
    """A running process's peak RSS so far in KiB (VmHWM). Unlike wait4's
    ru_maxrss it leaves out the pages of this Python process, which the child
    held between fork and exec: a floor of some 24 MiB under a small program."""
    with open(f"/proc/{pid}/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmHWM:"))


class Samples:
    """Times (or other figures) by what was measured, round by round."""

    def __init__(self):
        self.rounds = {}  # name -> {round: [values]}

    def add(self, name, round_, value):
        self.rounds.setdefault(name, {}).setdefault(round_, []).append(value)

    def all(self, name):
        return [v for values in self.rounds[name].values() for v in values]

    def median(self, name):
        return statistics.median(self.all(name))

    def runs(self, name):
        return len(self.rounds[name])

    def ratio(self, name, reference):
        """The median over the rounds of name's median over reference's median
        within the same round."""
        return statistics.median(
            statistics.median(values) / statistics.median(self.rounds[reference][round_])
            for round_, values in self.rounds[name].items())


class Programs:
    def __init__(self, args):
        self.qt = os.path.abspath(os.path.join(args.linux, "boltomozg"))
        self.qtref = os.path.abspath(os.path.join(args.bench_linux, "qtrefbox"))
        self.exe = os.path.abspath(os.path.join(args.windows, "Boltomozg.exe"))
        self.boxwatch = os.path.abspath(os.path.join(args.windows, "tests", "wine", "boxwatch.exe"))
        self.refexe = os.path.abspath(os.path.join(args.bench_windows, "refbox.exe"))
        self.map = os.path.join(args.windows, "Boltomozg.map")
        self.refmap = os.path.join(args.bench_windows, "refbox.map")
        self.zenity_script = os.path.join(HERE, "zenity-conversation.sh")
        self.themes = {}  # GTK's theme plugin among them or not -> folder

    def copy_themes(self, folder):
        """Two copies of Qt's theme plugins in FOLDER, with GTK's and without."""
        if not os.path.exists(os.path.join(THEMES, GTK_THEME)):
            sys.exit(f"bench.py: no {os.path.join(THEMES, GTK_THEME)}: "
                     "tools/install-deps.sh bench installs qt6-gtk-platformtheme")
        for gtk in (True, False):
            self.themes[gtk] = os.path.join(folder, "themes-gtk" if gtk else "themes-no-gtk")
            os.mkdir(self.themes[gtk])
            for name in os.listdir(THEMES):
                if gtk or name != GTK_THEME:
                    shutil.copy(os.path.join(THEMES, name), self.themes[gtk])

    def with_themes(self, gtk, argv):
        """ARGV in a mount namespace of its own whose Qt theme plugins are a
        copy with GTK's or without it: both runs pay the same namespace, mount
        and copied files, and differ only by the plugin."""
        user = [] if os.geteuid() == 0 else ["--map-root-user"]
        return ["unshare", "--mount", "--propagation", "private", *user, "sh", "-c",
                'mount --bind "$0" "$1" && shift && exec "$@"', self.themes[gtk], THEMES,
                *argv]


# --- Size ------------------------------------------------------------------


def sections(path):
    """The sections of a PE file: name -> (address, raw bytes); and the headers."""
    import pefile

    pe = pefile.PE(path, fast_load=True)
    found = {"headers": (None, pe.OPTIONAL_HEADER.SizeOfHeaders)}
    for section in pe.sections:
        found[section.Name.rstrip(b"\0").decode()] = (
            pe.OPTIONAL_HEADER.ImageBase + section.VirtualAddress, section.SizeOfRawData)
    return found


def describes(link_map, exe_sections):
    """Whether the map is of this very link: every section of the file at
    the address and of the size that the map gives it."""
    laid_out = set(link_map.outputs.values())
    return all(where in laid_out for name, where in exe_sections.items()
               if name != "headers" and where[1])


def size_report(programs, out):
    exe, ref = os.path.getsize(programs.exe), os.path.getsize(programs.refexe)
    out.append("### Size of the Windows executable\n")
    out.append("| | Boltomozg.exe | minimal MessageBoxW program | ratio |")
    out.append("|---|---:|---:|---:|")
    out.append(f"| file | {exe} | {ref} | **{exe / ref:.2f}×** |")
    exe_sections, ref_sections = sections(programs.exe), sections(programs.refexe)
    for name, (_, size) in exe_sections.items():
        r = ref_sections.get(name, (None, 0))[1]
        if size or r:
            times = f"{size / r:.1f}×" if r else "–"
            out.append(f"| {name} | {size} | {r} | {times} |")
    out.append("")
    if not os.path.exists(programs.map):
        out.append(f"(no linker map at {programs.map}: no breakdown)\n")
        return exe / ref
    exe_map, ref_map = sizemap.Map(programs.map), sizemap.Map(programs.refmap)
    if not describes(exe_map, exe_sections):
        out.append(f"({programs.map} is not the map of this Boltomozg.exe: no breakdown)\n")
        return exe / ref
    out.append("Where the bytes come from (contents of the sections, from the linker's map "
               "of the same link):\n")
    out.append("| part | Boltomozg.exe | minimal program |")
    out.append("|---|---:|---:|")
    exe_groups, ref_groups = exe_map.groups(), ref_map.groups()
    for group, size in exe_groups.most_common():
        out.append(f"| {group} | {size} | {ref_groups.get(group, 0)} |")
    out.append("")
    out.append("The largest library members and what first pulled each in:\n")
    out.append("| bytes | member | first needed by (symbol) |")
    out.append("|---:|---|---|")
    members = [(key, size) for key, size in exe_map.members.most_common()
               if isinstance(key, tuple)
               and exe_map.group_of(key) not in (sizemap.OWN, sizemap.RESOURCES)]
    for key, size in members[:12]:
        pulled = exe_map.pulled_by.get(key)
        why = f"{sizemap.name(pulled[0])} (`{pulled[1][:70]}`)" if pulled else ""
        out.append(f"| {size} | {sizemap.name(key)} | {why} |")
    out.append("")
    return exe / ref


# --- Runs on a display -------------------------------------------------------


def settle(display, window):
    """The person reads the box; a box must not map a second window meanwhile."""
    time.sleep(THINK)
    extra = display.drain()
    if extra:
        raise xscreen.Timeout(f"another window ({extra[0]:#x}) was mapped while a box was up")
    display.focus(window)


def maps(pid, library):
    """Whether the running process has mapped a library of that file name."""
    with open(f"/proc/{pid}/maps") as f:
        return any(line.rstrip("\n").endswith("/" + library) for line in f)


def first_box(display, args, env, memory=False, gtk=None):
    """Start to the first box mapped, in seconds, and with `memory` the peak
    resident set (KiB) once the box has been on screen for the think time,
    else None; the process is then ended. `gtk`, True or False, is whether
    the box must have GTK's theme (Qt's plugin mapped) to count."""
    display.drain()
    start = time.monotonic()
    process = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    rss = None
    try:
        when, window = display.next_map(TIMEOUT, process)
        if memory:
            time.sleep(THINK)
            rss = peak_rss(process.pid)
        if gtk is not None and maps(process.pid, GTK_THEME) != gtk:
            raise xscreen.Timeout(f"{args[-1]}'s box {'lacks' if gtk else 'has'} GTK's theme")
    finally:
        process.kill()
        process.wait()
    display.next_unmap(window, TIMEOUT)
    return when - start, rss


def converse(display, args, env, path, keys, stderr=subprocess.DEVNULL, timeline=None):
    """Holds a whole conversation: gives the key to the next box of every
    answer but the last, and the peak resident set (KiB). `timeline`, a
    dict, gets the times of the start, of every box mapped and of every key
    that answered one."""
    display.drain()
    maps, presses = [], []
    start = time.monotonic()
    process = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=stderr)
    try:
        when, window = display.next_map(TIMEOUT, process)
        maps.append(when)
        for i, button in enumerate(path):
            settle(display, window)
            for key in keys[button][:-1]:  # moving to the button: not timed
                display.key(key)
                time.sleep(0.05)
            presses.append(display.key(keys[button][-1]))
            if i + 1 < len(path):
                when, window = display.next_map(TIMEOUT, process)
                maps.append(when)
        code, rss = wait_usage(process)
    except BaseException:
        process.kill()
        process.wait()
        raise
    if display.drain():
        raise xscreen.Timeout(f"{args[-1]} showed a box after the end of the conversation")
    if code != 0:
        raise xscreen.Timeout(f"{args[-1]} ended with code {code}")
    if timeline is not None:
        timeline.update(start=start, maps=maps, presses=presses)
    return [m - p for m, p in zip(maps[1:], presses)], rss


class Terminal(terminal_screen.Screen):
    """A program on a fresh pseudo-terminal, with no display."""

    def __init__(self, args):
        self.master, self.slave = pty.openpty()
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(LANG="C.UTF-8", TERM="xterm")
        self.start = time.monotonic()
        self.process = subprocess.Popen(args, stdin=self.slave, stdout=self.slave,
                                        stderr=self.slave, env=env, start_new_session=True)

    def next_prompt(self):
        """Waits for the end of the next box's prompt, "[Yes]  No   (keys:
        Enter, Y/1, N/2) "; gives the time it was read."""
        self.expect("(keys: ")
        self.expect(") ")
        return time.monotonic()

    def close(self, kill=False):
        if kill:
            self.process.kill()
        code, rss = wait_usage(self.process)
        os.close(self.master)
        os.close(self.slave)
        return code, rss


def terminal_first_prompt(args):
    t = Terminal(args)
    try:
        return t.next_prompt() - t.start
    finally:
        t.close(kill=True)


def terminal_conversation(args, path):
    t = Terminal(args)
    answers = []
    try:
        t.next_prompt()
        for i, button in enumerate(path):
            time.sleep(THINK)
            if i + 1 == len(path):
                rss = peak_rss(t.process.pid)  # at the last box, waiting for its key
            pressed = time.monotonic()
            t.press(TERMINAL_KEYS[button])
            if i + 1 < len(path):
                answers.append(t.next_prompt() - pressed)
    except BaseException:
        t.close(kill=True)
        raise
    code, _ = t.close()
    if code != 0:
        raise xscreen.Timeout(f"the terminal program ended with code {code}")
    return answers, rss


# --- The rounds --------------------------------------------------------------


# The Linux boxes: the program, what it runs under, the desktop it is told of
# and whether Qt must have taken GTK's theme (None: not a Qt box).
FIRST_LINUX = [
    ("boltomozg (Qt)", lambda p: [p.qt], {}, False),
    ("boltomozg (Qt), GNOME, GTK's theme", lambda p: p.with_themes(True, [p.qt]), GNOME, True),
    ("boltomozg (Qt), GNOME, no GTK theme", lambda p: p.with_themes(False, [p.qt]), GNOME,
     False),
    ("minimal Qt box", lambda p: [p.qtref], {}, False),
    ("zenity --question", lambda p: ["zenity", "--question", "--text", GREETING], {}, None),
]
FIRST_WINE = [
    ("Boltomozg.exe", lambda p: ["wine", p.exe]),
    ("minimal MessageBoxW", lambda p: ["wine", p.refexe]),
]
SHELL_PROMPT = ["/bin/sh", "-c",
                'printf "%s\\r\\n[Yes]  No   (keys: Enter, Y/1, N/2) " "$0"; read -r answer',
                GREETING]
FIRST_TERMINAL = [
    ("boltomozg (terminal)", lambda p: [p.qt]),
    ("shell prompt (sh: printf, read)", lambda p: SHELL_PROMPT),
]


def progress(text):
    print(text, file=sys.stderr, flush=True)


def rotate(items, n):
    n %= len(items)
    return items[n:] + items[:n]


def run_first_boxes(programs, env, linux, windows, wine, samples):
    jobs = ([(name, lambda a=make(programs), e=dict(env, **desktop), g=gtk:
              first_box(linux, a, e, memory=True, gtk=g))
             for name, make, desktop, gtk in FIRST_LINUX]
            + [(name, lambda a=make(programs): first_box(windows, a, wine.env))
               for name, make in FIRST_WINE]
            + [(name, lambda a=make(programs): (terminal_first_prompt(a), None))
               for name, make in FIRST_TERMINAL])
    for round_ in range(WARMUP + START_RUNS):
        progress(f"start to first box: round {round_ + 1} of {WARMUP + START_RUNS}")
        for name, job in rotate(jobs, round_):
            value, rss = job()
            time.sleep(0.05)
            if round_ >= WARMUP:
                samples.add("first:" + name, round_, value)
                if rss is not None:
                    samples.add("firstrss:" + name, round_, rss)


def run_conversations(programs, env, linux, windows, wine, samples, path):
    def qt():
        return converse(linux, [programs.qt], env, path, QT_KEYS)

    def zenity():
        return converse(linux, ["/bin/bash", programs.zenity_script, TABLE], env, path,
                        ZENITY_KEYS)

    def exe():
        return converse(windows, ["wine", programs.exe], wine.env, path, WINE_KEYS)

    # The yardsticks show their greeting once more for every argument: as
    # many boxes as the conversation, each answered with Return.
    again = ["again"] * (len(path) - 1)
    yes = ["Yes"] * len(path)

    def qtref():
        return converse(linux, [programs.qtref] + again, env, yes, QT_KEYS)

    def refexe():
        return converse(windows, ["wine", programs.refexe] + again, wine.env, yes, WINE_KEYS)

    def terminal():
        return terminal_conversation([programs.qt], path)

    jobs = [("boltomozg (Qt)", qt), ("minimal Qt box", qtref), ("zenity script", zenity),
            ("Boltomozg.exe", exe), ("minimal MessageBoxW", refexe),
            ("boltomozg (terminal)", terminal)]
    for round_ in range(1 + RUNS):
        progress(f"conversations: round {round_ + 1} of {1 + RUNS}")
        for name, job in rotate(jobs, round_):
            answers, rss = job()
            if round_ >= 1:
                for value in answers:
                    samples.add("answer:" + name, round_, value)
                samples.add("rss:" + name, round_, rss)


# --- The report --------------------------------------------------------------


def ms(seconds):
    return f"{seconds * 1000:.1f} ms"


def mib(kib):
    return f"{kib / 1024:.1f} MiB"


def report_times(samples, boxes, out, verdicts):
    def row(kind, name, references=(), fmt=ms):
        key = kind + name
        values = sorted(samples.all(key))
        q1, q3 = values[len(values) // 4], values[(3 * len(values)) // 4]
        ratios = [f"{samples.ratio(key, kind + reference):.2f}× {reference}"
                  for reference in references]
        if ratios:
            ratios[0] = "**" + ratios[0].replace(" ", "** ", 1)
        out.append(f"| {name} | {fmt(statistics.median(values))} | {fmt(q1)}–{fmt(q3)} | "
                   f"{'; '.join(ratios)} | {samples.runs(key)} |")

    header = ["| program | median | quartiles | ratio (median within a round) | runs |",
              "|---|---:|---:|---|---:|"]
    out.append("### Start to first box\n")
    out.extend(header)
    row("first:", "boltomozg (Qt)", ["minimal Qt box", "zenity --question"])
    row("first:", "boltomozg (Qt), GNOME, GTK's theme",
        ["boltomozg (Qt), GNOME, no GTK theme", "zenity --question"])
    row("first:", "boltomozg (Qt), GNOME, no GTK theme", ["zenity --question"])
    row("first:", "minimal Qt box", ["zenity --question"])
    row("first:", "zenity --question")
    row("first:", "Boltomozg.exe", ["minimal MessageBoxW", "zenity --question"])
    row("first:", "minimal MessageBoxW", ["zenity --question"])
    row("first:", "boltomozg (terminal)", ["shell prompt (sh: printf, read)"])
    row("first:", "shell prompt (sh: printf, read)")
    out.append("")
    for what, name, reference, limit in (
            ("Linux first box within 1.1× of the minimal Qt box", "boltomozg (Qt)",
             "minimal Qt box", 1.1),
            ("Linux first box at most 0.6× of zenity", "boltomozg (Qt)", "zenity --question", 0.6),
            ("Wine first box within 1.1× of the minimal MessageBoxW", "Boltomozg.exe",
             "minimal MessageBoxW", 1.1),
            ("terminal first prompt at most 2× the shell's", "boltomozg (terminal)",
             "shell prompt (sh: printf, read)", 2.0)):
        figure = samples.ratio("first:" + name, "first:" + reference)
        verdicts.append((what, f"{figure:.2f}×", figure <= limit))

    out.append(f"### Peak resident memory at the first box ({THINK:g} s on screen)\n")
    out.extend(header)
    row("firstrss:", "boltomozg (Qt)", ["minimal Qt box", "zenity --question"], mib)
    row("firstrss:", "boltomozg (Qt), GNOME, GTK's theme",
        ["boltomozg (Qt), GNOME, no GTK theme", "zenity --question"], mib)
    row("firstrss:", "boltomozg (Qt), GNOME, no GTK theme", ["zenity --question"], mib)
    row("firstrss:", "minimal Qt box", ["zenity --question"], mib)
    row("firstrss:", "zenity --question", fmt=mib)
    out.append("")
    gnome = "boltomozg (Qt), GNOME, "
    more = [samples.median(kind + gnome + "GTK's theme")
            - samples.median(kind + gnome + "no GTK theme") for kind in ("first:", "firstrss:")]
    out.append(f"GTK's theme on GNOME costs the first box {ms(more[0])} and {mib(more[1])} "
               "(the medians' difference).\n")

    out.append(f"### Answer to next box ({boxes - 1} answers a run: the longest conversation, "
               f"or the yardstick's box shown {boxes} times)\n")
    out.extend(header)
    row("answer:", "boltomozg (Qt)", ["minimal Qt box", "zenity script"])
    row("answer:", "minimal Qt box", ["zenity script"])
    row("answer:", "Boltomozg.exe", ["minimal MessageBoxW", "zenity script"])
    row("answer:", "minimal MessageBoxW", ["zenity script"])
    row("answer:", "zenity script")
    row("answer:", "boltomozg (terminal)")
    out.append("")
    for name in ("boltomozg (Qt)", "Boltomozg.exe"):
        median = samples.median("answer:" + name)
        verdicts.append((f"next box under 10 ms: {name}", ms(median), median < 0.010))

    out.append(f"### Peak resident memory over {boxes} boxes\n")
    out.extend(header)
    row("rss:", "boltomozg (Qt)", ["minimal Qt box"], mib)
    row("rss:", "boltomozg (terminal)", ["boltomozg (Qt)", "minimal Qt box"], mib)
    row("rss:", "minimal Qt box", fmt=mib)
    row("rss:", "zenity script", ["minimal Qt box"], mib)
    out.append("")
    figure = samples.ratio("rss:boltomozg (terminal)", "rss:boltomozg (Qt)")
    verdicts.append(("terminal peak memory at most a quarter of the Qt program's",
                     f"{figure:.2f}×", figure <= 0.25))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    for folder in ("--linux", "--windows", "--bench-linux", "--bench-windows"):
        parser.add_argument(folder, required=True)
    programs = Programs(parser.parse_args())
    out = []
    started = time.monotonic()
    ratio = size_report(programs, out)
    verdicts = [("exe at most 1.0× the minimal program", f"{ratio:.2f}×", ratio <= 1.0)]

    path = longest_path()
    runtime_dir = tempfile.mkdtemp(prefix="boltomozg-bench-")
    samples = Samples()
    try:
        with xdisplay.XDisplay(reset=False) as xvfb, ws.Session(programs.boxwatch) as wine:
            # No desktop but where a row names one: the other Qt boxes take
            # no desktop's theme.
            env = {k: v for k, v in xvfb.env.items()
                   if not k.startswith(("QT_", "WAYLAND", "LC_", "DBUS", "GTK", "GDK", "KDE_"))
                   and k not in ("XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID")}
            env.update(XDG_RUNTIME_DIR=runtime_dir)
            programs.copy_themes(runtime_dir)
            linux = xscreen.Screen(xvfb.name)
            windows = xscreen.Screen(wine.display)
            run_first_boxes(programs, env, linux, windows, wine, samples)
            run_conversations(programs, env, linux, windows, wine, samples, path)
    finally:
        shutil.rmtree(runtime_dir, ignore_errors=True)
    report_times(samples, len(path), out, verdicts)

    out.append("### Targets\n")
    out.append("| target | measured | met |")
    out.append("|---|---:|:---:|")
    for what, figure, met in verdicts:
        out.append(f"| {what} | {figure} | {'yes' if met else '**no**'} |")
    out.append("")
    out.append(f"Runs of each: {START_RUNS} starts to the first box after {WARMUP} warm-up "
               f"rounds, {RUNS} conversations after 1; think time {THINK:g} s; "
               f"{time.monotonic() - started:.0f} s in all.")
    print("\n".join(out))


if __name__ == "__main__":
    main()
