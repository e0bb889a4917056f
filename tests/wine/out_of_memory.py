#!/usr/bin/python3
"""Memory running out in the Windows program itself, under Wine.

The program is built without C++ exceptions: where memory runs out, its
operator new shows the failure report in a box captioned "Error" and ends the
process with exit code 217. This test runs a copy linked from the program's
own objects with a heap that grants only BOLTOMOZG_BLOCKS blocks
(failing_heap.cpp), for 0, 1, 2, ... blocks, along a short conversation with
a Cyrillic argument, until the conversation runs to its end. Memory must run
out before the first box, and after each box that needs memory after it; every
time the report comes next, exactly as the run-time gives it, and nothing
after it.

    out_of_memory.py --exe Boltomozg-failing-heap.exe --boxwatch boxwatch.exe --table TSV
"""

import argparse
import re
import sys
import unittest

import pefile

import conversation_table as ct
import winesession as ws

OPTIONS = None  # set from the command line in main()

# No, Ignore, OK: three boxes.
ANSWERS = ["No", "Ignore", "OK"]
KEYS = {"No": "n", "Ignore": "i", "OK": "Return"}
ARGUMENT = " Привет"
MOST_BLOCKS = 100  # a conversation that needs more has gone wrong

REPORT = re.compile(
    r"An unhandled exception occurred at \$(?P<address>[0-9A-F]{8}):\r\n"
    r"EOutOfMemory: Out of memory\r\n"
    r"  \$(?P=address)\r\n"
    r"\r\n\Z"
)


class OutOfMemory(unittest.TestCase):
    def setUp(self):
        self.table = ct.load(OPTIONS.table)
        self.expected = ct.walk(self.table, ANSWERS)
        image = pefile.PE(OPTIONS.exe, fast_load=True)
        base = image.OPTIONAL_HEADER.ImageBase
        text = next(s for s in image.sections if s.Name.rstrip(b"\0") == b".text")
        start = base + text.VirtualAddress
        self.code = range(start, start + text.Misc_VirtualSize)

    def run_with(self, session, blocks):
        """One run with `blocks` blocks of memory: the conversation's boxes
        that it showed, and whether it ended with the report."""
        name = f"{blocks} blocks"
        session.env["BOLTOMOZG_BLOCKS"] = str(blocks)
        command_line = f'"{ws.windows_path(OPTIONS.exe)}"{ARGUMENT}'
        run = session.run(name, launch=(OPTIONS.exe, command_line))
        try:
            for shown, box_name in enumerate(self.expected):
                entry = self.table[box_name]
                box = run.next_box(f"{box_name} or the report")
                if box.caption == "Error":
                    self.check_report(run, box, name)
                    return shown, True
                where = f"{name}, box {shown + 1}"
                self.assertEqual(box.caption, ct.PROGRAM_NAME, where)
                self.assertEqual((box.text, box.style), (entry.text, entry.style), where)
                run.answer(box, KEYS[ANSWERS[shown]], where)
            self.assertEqual(run.finish(), 0, f"{name}: exit code of the whole conversation")
            return len(self.expected), False
        except BaseException:
            run.abandon()
            session.reset()
            raise

    def check_report(self, run, box, name):
        match = REPORT.match(box.text)
        self.assertIsNotNone(match, f"{name}: the report on screen: {box.text!r}")
        self.assertEqual(box.style, 0, f"{name}: the report's style word")
        self.assertEqual(box.relay_caption, "Error", f"{name}: the caption in the call")
        if box.relay_text_cut:  # the trace prints a long string's start only
            self.assertTrue(box.text.startswith(box.relay_text), f"{name}: the text in the call")
        else:
            self.assertEqual(box.relay_text, box.text, f"{name}: the text in the call")
        address = int(match.group("address"), 16)
        self.assertIn(address, self.code, f"{name}: {address:#x} is no code address of the program")
        run.answer(box, "Return", f"{name}: the report")
        # finish() also fails on any box call after the report.
        self.assertEqual(run.finish(), 217, f"{name}: exit code after the report")

    def test_memory_runs_out_before_and_between_the_boxes(self):
        failed_after = []  # for each run that failed: the boxes shown before the report
        with ws.Session(OPTIONS.boxwatch, run_limit=OPTIONS.run_limit) as session:
            for blocks in range(MOST_BLOCKS):
                shown, failed = self.run_with(session, blocks)
                if not failed:
                    break
                failed_after.append(shown)
            else:
                self.fail(f"the conversation did not end with {MOST_BLOCKS} blocks")
        self.assertEqual(failed_after, sorted(failed_after), "more memory, fewer boxes")
        # The last box asks for nothing after it: the process just ends.
        self.assertEqual(set(failed_after), set(range(len(self.expected))), failed_after)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    parser.add_argument("--exe", required=True, help="the copy with a failing heap")
    parser.add_argument("--boxwatch", required=True, help="boxwatch.exe")
    parser.add_argument("--table", required=True, help="conversation.tsv")
    parser.add_argument(
        "--run-limit", type=float, default=120.0, help="seconds that one run may take"
    )
    OPTIONS, rest = parser.parse_known_args()
    sys.exit(0 if ws.run_tests(rest) else 1)


if __name__ == "__main__":
    main()
