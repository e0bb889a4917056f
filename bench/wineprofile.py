#!/usr/bin/python3
"""Where the time of a box goes under Wine: Boltomozg.exe and the minimal
MessageBoxW program, each run with Wine's relay trace of the MessageBoxW calls
and its time stamps, so that every box splits into what happens before the
program calls MessageBoxW and what Wine does after it.

    tools/run-python bench/wineprofile.py \\
        --windows build/windows --bench-windows build/bench-windows

Prints the medians of, for the first box: process start to the MessageBoxW
call, and the call to the box mapped; for every answer: the key press to the
return from MessageBoxW (Wine closes the box), the return to the next call
(the program's own work between two boxes), and the call to the next box
mapped. Wine stamps its trace in milliseconds from CLOCK_MONOTONIC_RAW, which
is what the display's times are converted to here.
"""

import argparse
import os
import re
import statistics
import threading
import time

import bench
import winesession as ws
import xscreen

RUNS = 7

TRACE = re.compile(r"^(\d+\.\d+):[0-9a-f]+:(Call|Ret) +user32\.MessageBoxW\(")


class Trace:
    """The relay trace's MessageBoxW lines as they come: (kind, time)."""

    def __init__(self, stream):
        self.events = []
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for raw in stream:
            match = TRACE.match(raw.decode("utf-8", "replace"))
            if match:
                self.events.append((match.group(2), float(match.group(1))))
        stream.close()


def raw_offset():
    """CLOCK_MONOTONIC_RAW minus time.monotonic(), in seconds."""
    before = time.monotonic()
    raw = time.clock_gettime(time.CLOCK_MONOTONIC_RAW)
    after = time.monotonic()
    return raw - (before + after) / 2


def profile(screen, wine, args, path, keys):
    env = dict(wine.env, WINEDEBUG="+timestamp,+relay")
    timeline = {}
    read, write = os.pipe()
    trace = Trace(os.fdopen(read, "rb"))
    try:
        bench.converse(screen, args, env, path, keys, stderr=write, timeline=timeline)
    finally:
        os.close(write)
    trace.thread.join(timeout=30)
    offset = raw_offset()
    calls = [t for kind, t in trace.events if kind == "Call"]
    rets = [t for kind, t in trace.events if kind == "Ret"]
    if len(calls) != len(path) or len(rets) != len(path):
        raise xscreen.Timeout(f"{len(calls)} calls and {len(rets)} returns of MessageBoxW "
                              f"for {len(path)} boxes")
    maps = [m + offset for m in timeline["maps"]]
    presses = [p + offset for p in timeline["presses"]]
    start = timeline["start"] + offset
    parts = {"first: start to MessageBoxW": [calls[0] - start],
             "first: MessageBoxW to box mapped": [maps[0] - calls[0]]}
    for i in range(len(path) - 1):
        parts.setdefault("answer: key to MessageBoxW returned", []).append(rets[i] - presses[i])
        parts.setdefault("answer: return to next MessageBoxW", []).append(calls[i + 1] - rets[i])
        parts.setdefault("answer: MessageBoxW to box mapped", []).append(maps[i + 1] - calls[i + 1])
        parts.setdefault("answer: key to box mapped", []).append(maps[i + 1] - presses[i])
    return parts


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--windows", required=True)
    parser.add_argument("--bench-windows", required=True)
    args = parser.parse_args()
    exe = os.path.abspath(os.path.join(args.windows, "Boltomozg.exe"))
    refexe = os.path.abspath(os.path.join(args.bench_windows, "refbox.exe"))
    boxwatch = os.path.abspath(os.path.join(args.windows, "tests", "wine", "boxwatch.exe"))
    path = bench.longest_path()
    again = ["again"] * (len(path) - 1)
    programs = [("Boltomozg.exe", ["wine", exe], path, bench.WINE_KEYS),
                ("minimal MessageBoxW", ["wine", refexe] + again, ["Yes"] * len(path),
                 bench.WINE_KEYS)]
    results = {}
    with ws.Session(boxwatch) as wine:
        screen = xscreen.Screen(wine.display)
        for round_ in range(RUNS + 1):
            bench.progress(f"Wine profile: round {round_ + 1} of {RUNS + 1}")
            for name, command, answers, keys in bench.rotate(programs, round_):
                parts = profile(screen, wine, command, answers, keys)
                if round_ == 0:
                    continue  # warm-up
                for part, values in parts.items():
                    results.setdefault(part, {}).setdefault(name, []).extend(values)
    names = [name for name, *_ in programs]
    print(f"| part (median, ms) | {' | '.join(names)} |")
    print("|---|" + "---:|" * len(names))
    for part, by_name in results.items():
        medians = " | ".join(f"{statistics.median(by_name[name]) * 1000:.1f}" for name in names)
        print(f"| {part} | {medians} |")
    print(f"\n{RUNS} runs of each after one warm-up round; Wine's time stamps have a "
          "resolution of 1 ms.")


if __name__ == "__main__":
    main()
