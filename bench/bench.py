#!/usr/bin/python3
"""Benchmarks of Boltomozg against the alternatives: the size of the exe, the
time from start to the first box, the time from an answer to the next box and
the peak memory over the longest conversation. Prints a Markdown table.

    bench.py --linux build/linux --windows build/windows \\
             --bench-linux build/bench-linux --bench-windows build/bench-windows

Every figure is the median of --start-runs starts or --runs conversations
(after --warmup rounds that are not counted). The alternatives take turns within each round, in an order that
rotates from round to round, and each ratio is the median of the ratios
within a round: the machines are shared and noisy, and what one round suffers
its neighbours share.

What is timed, always on a virtual display without a window manager:
  start to first box   process start (just before fork) to the MapNotify of
                       the box window on the root window; the terminal
                       program: to the last byte of its first prompt on a pty
  answer to next box   the key press (XTEST, as a keyboard sends it) to the
                       MapNotify of the next box; keys are pressed a "think
                       time" after a box was mapped, as a person would
  peak memory          the largest resident set of the process (wait4's
                       ru_maxrss, which for the shell script is its largest
                       zenity)
"""

import argparse
import os
import pty
import re
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(SOURCE, "tests", "wine"))

import conversation_table as ct  # noqa: E402
import sizemap  # noqa: E402
import winesession as ws  # noqa: E402
import xscreen  # noqa: E402

TABLE = os.path.join(SOURCE, "tests", "conversation.tsv")
GREETING = "Здравствуйте, можно с Вами познакомиться?"
TIMEOUT = 60.0

# The longest conversation: the answers to its questions; every remark is
# acknowledged with OK. 23 boxes, B01 to B47.
LONGEST = ["Yes", "OK", "Yes", "Yes", "Yes", "No", "Retry", "No", "Retry", "No", "Yes", "OK", "Yes"]

# The keys that choose each button: Return for the first button, as on the
# yardsticks' boxes, else a letter (Qt and Wine take it alone). zenity's buttons are
# reached with Return, Escape and Tab: a mnemonic (Alt+letter) would add GTK's
# 250 ms "pressed" flash to every box, which is not what is measured.
QT_KEYS = {"Yes": ["Return"], "No": ["n"], "OK": ["Return"], "Cancel": ["Escape"], "Retry": ["r"]}
WINE_KEYS = QT_KEYS
ZENITY_KEYS = {"Yes": ["Return"], "No": ["Escape"], "OK": ["Return"], "Cancel": ["Escape"],
               "Retry": ["Tab", "Return"]}
TERMINAL_KEYS = {"Yes": "y", "No": "n", "OK": "\r", "Cancel": "c", "Retry": "r"}
# The end of a box's prompt on the terminal: "[Yes]  No   (Enter: Yes; ...) ".
PROMPT = re.compile(rb"\(Enter: [^)]*\) ")


def longest_path():
    """The buttons pressed along the longest conversation, box by box."""
    table = ct.load(TABLE)
    answers, buttons, box = list(LONGEST), [], "B01"
    while box != ct.END:
        entry = table[box]
        button = "OK" if entry.remark else answers.pop(0)
        buttons.append(button)
        box = entry.next[button]
    if answers or len(buttons) != 23:
        raise SystemExit("the longest conversation is no longer 23 boxes: %d" % len(buttons))
    return buttons


def wait_usage(process):
    """Waits for the process; gives its exit code and its peak RSS in KiB."""
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return process.returncode, usage.ru_maxrss


class Samples:
    """Times (or other figures) by what was measured, round by round."""

    def __init__(self):
        self.rounds = {}  # name -> {round: [values]}

    def add(self, name, round_, value):
        self.rounds.setdefault(name, {}).setdefault(round_, []).append(value)

    def all(self, name):
        return [v for values in self.rounds.get(name, {}).values() for v in values]

    def median(self, name):
        return statistics.median(self.all(name))

    def runs(self, name):
        return len(self.rounds.get(name, {}))

    def ratio(self, name, reference):
        """The median over the rounds of name's median over reference's median
        within the same round."""
        ratios = []
        for round_, values in self.rounds.get(name, {}).items():
            ref = self.rounds.get(reference, {}).get(round_)
            if ref:
                ratios.append(statistics.median(values) / statistics.median(ref))
        return statistics.median(ratios) if ratios else None


class Programs:
    def __init__(self, args):
        self.qt = os.path.abspath(os.path.join(args.linux, "boltomozg"))
        self.qtref = os.path.abspath(os.path.join(args.bench_linux, "qtrefbox"))
        self.exe = os.path.abspath(os.path.join(args.windows, "Boltomozg.exe"))
        self.boxwatch = os.path.abspath(os.path.join(args.windows, "tests", "wine", "boxwatch.exe"))
        self.refexe = os.path.abspath(os.path.join(args.bench_windows, "refbox.exe"))
        self.map = os.path.join(args.bench_windows, "boltomozg-map", "Boltomozg.map")
        self.refmap = os.path.join(args.bench_windows, "refbox.map")
        self.zenity_script = os.path.join(HERE, "zenity-conversation.sh")


# --- Size ------------------------------------------------------------------


def section_sizes(path):
    """Raw bytes of each section of a PE file, and the headers."""
    import pefile

    pe = pefile.PE(path, fast_load=True)
    sizes = {"headers": pe.OPTIONAL_HEADER.SizeOfHeaders}
    for section in pe.sections:
        sizes[section.Name.rstrip(b"\0").decode()] = section.SizeOfRawData
    return sizes


def size_report(programs, out):
    exe, ref = os.path.getsize(programs.exe), os.path.getsize(programs.refexe)
    out.append("### Size of the Windows executable\n")
    out.append("| | Boltomozg.exe | minimal MessageBoxW program | ratio |")
    out.append("|---|---:|---:|---:|")
    out.append("| file | %d | %d | **%.2f×** |" % (exe, ref, exe / ref))
    exe_sections, ref_sections = section_sizes(programs.exe), section_sizes(programs.refexe)
    for name in exe_sections:
        if exe_sections[name] or ref_sections.get(name):
            r = ref_sections.get(name, 0)
            out.append("| %s | %d | %d | %s |" % (name, exe_sections[name], r,
                                                "%.1f×" % (exe_sections[name] / r) if r else "–"))
    out.append("")
    if not os.path.exists(programs.map):
        out.append("(no map file at %s: no size map)\n" % programs.map)
        return exe / ref
    same = open(programs.map.replace(".map", ".exe"), "rb").read() == open(programs.exe, "rb").read()
    exe_map, ref_map = sizemap.Map(programs.map), sizemap.Map(programs.refmap)
    out.append("Where the bytes come from (contents of the sections, from the linker's map "
               "of the same build%s):\n" % ("" if same else "; NOTE: that build's exe differs "
                                             "from the one measured above"))
    out.append("| part | Boltomozg.exe | minimal program |")
    out.append("|---|---:|---:|")
    exe_groups, ref_groups = exe_map.groups(), ref_map.groups()
    for group, size in exe_groups.most_common():
        out.append("| %s | %d | %d |" % (group, size, ref_groups.get(group, 0)))
    out.append("")
    out.append("The largest library members and what first pulled each in:\n")
    out.append("| bytes | member | first needed by (symbol) |")
    out.append("|---:|---|---|")
    shown = 0
    for key, size in exe_map.members.most_common():
        if not isinstance(key, tuple) or key[0].startswith("libboltomozg"):
            continue
        pulled = exe_map.pulled_by.get(key)
        why = "%s (`%s`)" % (sizemap.name(pulled[0]), pulled[1][:70]) if pulled else ""
        out.append("| %d | %s | %s |" % (size, sizemap.name(key), why))
        shown += 1
        if shown == 12:
            break
    out.append("")
    return exe / ref


# --- Runs on a display -------------------------------------------------------


def settle(screen, window, think):
    """The person reads the box; a box must not map a second window meanwhile."""
    time.sleep(think)
    extra = screen.drain()
    if extra:
        raise xscreen.Timeout("another window (0x%x) was mapped while a box was up" % extra[0])
    screen.focus(window)


def first_box(screen, args, env):
    """Start to the first box mapped, in seconds; the process is then ended."""
    screen.drain()
    start = time.monotonic()
    process = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        when, window = screen.next_map(TIMEOUT, process)
    finally:
        process.kill()
        process.wait()
    screen.next_unmap(window, TIMEOUT)
    return when - start


def converse(screen, args, env, path, keys, think, stderr=subprocess.DEVNULL, timeline=None):
    """Holds a whole conversation: gives the start to the first box, the key
    to the next box of every answer but the last, and the peak resident set
    (KiB). `timeline`, a dict, gets the times of the start, of every box
    mapped and of every key that answered one."""
    screen.drain()
    maps, presses = [], []
    start = time.monotonic()
    process = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=stderr)
    try:
        when, window = screen.next_map(TIMEOUT, process)
        maps.append(when)
        for i, button in enumerate(path):
            settle(screen, window, think)
            for key in keys[button][:-1]:  # moving to the button: not timed
                screen.key(key)
                time.sleep(0.05)
            presses.append(screen.key(keys[button][-1]))
            if i + 1 < len(path):
                when, window = screen.next_map(TIMEOUT, process)
                maps.append(when)
        code, rss = wait_usage(process)
    except BaseException:
        process.kill()
        process.wait()
        raise
    if screen.drain():
        raise xscreen.Timeout("%s showed a box after the end of the conversation" % args[-1])
    if code != 0:
        raise xscreen.Timeout("%s ended with code %d" % (args[-1], code))
    if timeline is not None:
        timeline.update(start=start, maps=maps, presses=presses)
    return maps[0] - start, [m - p for m, p in zip(maps[1:], presses)], rss


class Terminal:
    """A program on a fresh pseudo-terminal, with no display."""

    def __init__(self, args):
        self.master, self.slave = pty.openpty()
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(LANG="C.UTF-8", TERM="xterm")
        self.start = time.monotonic()
        self.process = subprocess.Popen(args, stdin=self.slave, stdout=self.slave,
                                        stderr=self.slave, env=env, start_new_session=True)
        self.output = b""
        self.prompts = 0

    def next_prompt(self):
        """Waits for the next complete prompt; gives the time it was read."""
        deadline = time.monotonic() + TIMEOUT
        while len(PROMPT.findall(self.output)) <= self.prompts:
            ready, _, _ = select.select([self.master], [], [], max(deadline - time.monotonic(), 0))
            if not ready:
                raise xscreen.Timeout("no prompt on the terminal; it ends with %r"
                                      % self.output[-200:])
            self.output += os.read(self.master, 65536)
            when = time.monotonic()
        self.prompts += 1
        return when

    def press(self, keys):
        pressed = time.monotonic()
        os.write(self.master, keys.encode())
        return pressed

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


def terminal_conversation(args, path, think):
    t = Terminal(args)
    answers = []
    try:
        first = t.next_prompt() - t.start
        for i, button in enumerate(path):
            time.sleep(think)
            pressed = t.press(TERMINAL_KEYS[button])
            if i + 1 < len(path):
                answers.append(t.next_prompt() - pressed)
    except BaseException:
        t.close(kill=True)
        raise
    code, rss = t.close()
    if code != 0:
        raise xscreen.Timeout("the terminal program ended with code %d" % code)
    return first, answers, rss


# --- The report --------------------------------------------------------------


def ms(seconds):
    return "%.1f ms" % (seconds * 1000)


def rotate(items, n):
    n %= len(items)
    return items[n:] + items[:n]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--linux", default="build/linux")
    parser.add_argument("--windows", default="build/windows")
    parser.add_argument("--bench-linux", default="build/bench-linux")
    parser.add_argument("--bench-windows", default="build/bench-windows")
    parser.add_argument("--runs", type=int, default=9,
                        help="counted conversations of each (at least 7)")
    parser.add_argument("--start-runs", type=int, default=21,
                        help="counted starts to the first box of each (at least 7)")
    parser.add_argument("--warmup", type=int, default=2, help="rounds run first and not counted")
    parser.add_argument("--think", type=float, default=0.25,
                        help="seconds between a box on screen and the key that answers it")
    parser.add_argument("--only", default="size,start,answer",
                        help="comma-separated: size, start, answer (answer includes memory)")
    args = parser.parse_args()
    if min(args.runs, args.start_runs) < 7:
        parser.error("at least 7 runs of each")
    only = set(args.only.split(","))
    programs = Programs(args)
    out = []
    started = time.monotonic()
    verdicts = []

    if "size" in only:
        ratio = size_report(programs, out)
        verdicts.append(("exe at most 1.5× the minimal program", "%.2f×" % ratio, ratio <= 1.5))

    if only & {"start", "answer"}:
        path = longest_path()
        runtime_dir = tempfile.mkdtemp(prefix="boltomozg-bench-")
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "WAYLAND", "LC_", "DBUS", "GTK", "GDK"))}
        env.update(LANG="C.UTF-8", LANGUAGE="", XDG_RUNTIME_DIR=runtime_dir)
        samples = Samples()
        try:
            with xscreen.Xvfb() as xvfb, ws.Session(programs.boxwatch) as wine:
                linux = xscreen.Screen(xvfb.name)
                windows = xscreen.Screen(wine.display)
                env["DISPLAY"] = xvfb.name
                if "start" in only:
                    run_first_boxes(args, programs, env, linux, windows, wine, samples)
                if "answer" in only:
                    run_conversations(args, programs, env, linux, windows, wine, samples, path)
        finally:
            shutil.rmtree(runtime_dir, ignore_errors=True)
        report_times(args, samples, out, verdicts, only)

    out.append("### Targets\n")
    out.append("| target | measured | met |")
    out.append("|---|---:|:---:|")
    for what, figure, met in verdicts:
        out.append("| %s | %s | %s |" % (what, figure, "yes" if met else "**no**"))
    out.append("")
    out.append("Runs of each: %d starts to the first box after %d warm-up rounds, %d "
               "conversations after %d; think time %g s; %.0f s in all."
               % (args.start_runs, args.warmup, args.runs, min(args.warmup, 1), args.think,
                  time.monotonic() - started))
    print("\n".join(out))


FIRST_LINUX = [
    ("boltomozg (Qt)", lambda p: [p.qt]),
    ("minimal Qt box", lambda p: [p.qtref]),
    ("zenity --question", lambda p: ["zenity", "--question", "--text", GREETING]),
]
FIRST_WINE = [
    ("Boltomozg.exe", lambda p: ["wine", p.exe]),
    ("minimal MessageBoxW", lambda p: ["wine", p.refexe]),
]
SHELL_PROMPT = ["/bin/sh", "-c", 'printf "%s\\r\\n[Yes]  No   (Enter: Yes) " "$0"; read -r answer',
                GREETING]
FIRST_TERMINAL = [
    ("boltomozg (terminal)", lambda p: [p.qt]),
    ("shell prompt (sh: printf, read)", lambda p: SHELL_PROMPT),
]


def progress(text):
    print(text, file=sys.stderr, flush=True)


def run_first_boxes(args, programs, env, linux, windows, wine, samples):
    jobs = ([(name, lambda a=make(programs): first_box(linux, a, env)) for name, make in FIRST_LINUX]
            + [(name, lambda a=make(programs): first_box(windows, a, wine.env))
               for name, make in FIRST_WINE]
            + [(name, lambda a=make(programs): terminal_first_prompt(a))
               for name, make in FIRST_TERMINAL])
    for round_ in range(args.warmup + args.start_runs):
        progress("start to first box: round %d of %d" % (round_ + 1, args.warmup + args.start_runs))
        for name, job in rotate(jobs, round_):
            value = job()
            time.sleep(0.05)
            if round_ >= args.warmup:
                samples.add("first:" + name, round_, value)


def run_conversations(args, programs, env, linux, windows, wine, samples, path):
    def qt():
        return converse(linux, [programs.qt], env, path, QT_KEYS, args.think)

    def zenity():
        return converse(linux, ["/bin/bash", programs.zenity_script, TABLE], env, path,
                        ZENITY_KEYS, args.think)

    def exe():
        return converse(windows, ["wine", programs.exe], wine.env, path, WINE_KEYS, args.think)

    # The yardsticks show their greeting once more for every argument: as
    # many boxes as the conversation, each answered with Return.
    again = ["again"] * (len(path) - 1)
    yes = ["Yes"] * len(path)

    def qtref():
        return converse(linux, [programs.qtref] + again, env, yes, QT_KEYS, args.think)

    def refexe():
        return converse(windows, ["wine", programs.refexe] + again, wine.env, yes, WINE_KEYS,
                        args.think)

    def terminal():
        return terminal_conversation([programs.qt], path, args.think)

    jobs = [("boltomozg (Qt)", qt), ("minimal Qt box", qtref), ("zenity script", zenity),
            ("Boltomozg.exe", exe), ("minimal MessageBoxW", refexe),
            ("boltomozg (terminal)", terminal)]
    warmup = min(args.warmup, 1)
    for round_ in range(warmup + args.runs):
        progress("conversations: round %d of %d" % (round_ + 1, warmup + args.runs))
        for name, job in rotate(jobs, round_):
            first, answers, rss = job()
            if round_ >= warmup:
                for value in answers:
                    samples.add("answer:" + name, round_, value)
                samples.add("rss:" + name, round_, rss)


def report_times(args, samples, out, verdicts, only):
    def row(kind, name, references=(), fmt=ms):
        key = kind + name
        if not samples.all(key):
            return None
        values = sorted(samples.all(key))
        q1, q3 = values[len(values) // 4], values[(3 * len(values)) // 4]
        ratios = []
        for reference in references:
            ratio = samples.ratio(key, kind + reference)
            if ratio is not None:
                ratios.append("%.2f× %s" % (ratio, reference))
        if ratios:
            ratios[0] = "**" + ratios[0].replace(" ", "** ", 1)
        out.append("| %s | %s | %s–%s | %s | %d |" % (
            name, fmt(statistics.median(values)), fmt(q1), fmt(q3), "; ".join(ratios),
            samples.runs(key)))

    def ratio(kind, name, reference):
        return samples.ratio(kind + name, kind + reference)

    header = ["| program | median | quartiles | ratio (median within a round) | runs |",
              "|---|---:|---:|---|---:|"]
    if "start" in only:
        out.append("### Start to first box\n")
        out.extend(header)
        row("first:", "boltomozg (Qt)", ["minimal Qt box", "zenity --question"])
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
                ("Linux first box at most 0.6× of zenity", "boltomozg (Qt)",
                 "zenity --question", 0.6),
                ("Wine first box within 1.1× of the minimal MessageBoxW", "Boltomozg.exe",
                 "minimal MessageBoxW", 1.1)):
            figure = ratio("first:", name, reference)
            verdicts.append((what, "%.2f×" % figure, figure <= limit))
    if "answer" in only:
        out.append("### Answer to next box (22 answers a run: the longest conversation, "
                   "or the yardstick's box shown 23 times)\n")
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
            verdicts.append(("next box under 10 ms: %s" % name, ms(median), median < 0.010))
        out.append("### Peak resident memory over 23 boxes\n")
        out.extend(header)

        def mib(value):
            return "%.1f MiB" % (value / 1024)

        row("rss:", "boltomozg (Qt)", ["minimal Qt box"], mib)
        row("rss:", "boltomozg (terminal)", ["minimal Qt box"], mib)
        row("rss:", "minimal Qt box", fmt=mib)
        row("rss:", "zenity script", ["minimal Qt box"], mib)
        out.append("")

if __name__ == "__main__":
    main()
