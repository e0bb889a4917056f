#!/usr/bin/python3
"""End-to-end tests of the shipped Boltomozg.exe under Wine: real message
boxes on a virtual display, answered with real key presses.

Every box is checked twice. Wine's relay trace shows what the program asked
for (MessageBox with its owner, text, caption and style word) and what the
platform answered; boxwatch.exe reads the box back from the screen (its
caption, its whole text, its icon and its buttons left to right) and tells
when the box is up, focused and ready for a key. The expected boxes come
from the table tests/conversation.tsv.

    test_boxes.py --exe Boltomozg.exe --boxwatch boxwatch.exe --table conversation.tsv [TestCase...]
"""

import argparse
import os
import queue
import shutil
import sys
import threading
import time
import unittest

import conversation_table as ct
import winesession as ws

OPTIONS = None  # set from the command line in main()

ABOUT_CAPTION = "О программе"
ABOUT_STYLE = 0x40

# The keys for each button. A letter is the button's mnemonic and must show
# as "&Y" in its label; Return presses the first (default) button; Escape
# cancels. Wine's OK and Cancel buttons carry no mnemonic.
LETTERS = {"y": "Yes", "n": "No", "a": "Abort", "r": "Retry", "i": "Ignore"}
KEYS = {
    "Yes": ("y", "Return"),
    "No": ("n",),
    "Abort": ("a", "Return"),
    "Retry": ("r",),
    "Ignore": ("i",),
    "OK": ("Return",),
    "Cancel": ("Escape",),
}


def button_for_key(entry, key):
    """The button of the table's box that a key chooses."""
    if key == "Return":
        return entry.buttons[0]
    if key == "Escape":
        # A remark's result is not looked at: Escape passes it like OK.
        return "Cancel" if "Cancel" in entry.buttons else ("OK" if entry.remark else None)
    return LETTERS.get(key)


def results_for(entry, button, key):
    """The button results that the key may give: Escape dismisses an OK box,
    which Wine reports as IDCANCEL where Windows says IDOK."""
    if key == "Escape" and entry.remark:
        return {ct.RESULTS["OK"], ct.RESULTS["Cancel"]}
    return {ct.RESULTS[button]}


class Checks(unittest.TestCase):
    """What every box must look like, on screen and in the call."""

    table = None

    @classmethod
    def setUpClass(cls):
        cls.table = ct.load(OPTIONS.table)

    def check_box(self, box, caption, text, style, where):
        msg = f"{where}: {box}"
        self.assertEqual(box.caption, caption, msg + ": caption on screen")
        self.assertEqual(box.text, text, msg + ": text on screen")
        self.assertEqual(box.style, style, msg + ": style word")
        self.assertEqual(box.owner, 0, msg + ": the box has an owner window")
        for got, cut, want, what in (
            (box.relay_caption, box.relay_caption_cut, caption, "caption in the call"),
            (box.relay_text, box.relay_text_cut, text, "text in the call"),
        ):
            if cut:  # the trace prints a long string's start only
                self.assertTrue(want.startswith(got), f"{msg}: {what} {got!r}")
            else:
                self.assertEqual(got, want, f"{msg}: {what}")
        self.assertTrue(box.icon, msg + ": no icon on screen")
        buttons = ct.BUTTON_SETS[style & ct.TYPEMASK]
        self.assertEqual(
            [ident for ident, _ in box.buttons],
            [ct.RESULTS[b] for b in buttons],
            f"{msg}: buttons on screen {box.buttons}, the style word gives {buttons}",
        )

    def press(self, run, box, entry, button, key, where):
        if key in LETTERS:
            label = dict(box.buttons)[ct.RESULTS[button]]
            self.assertIn(
                "&" + key, label.lower(), f"{where}: {label} has no mnemonic {key}"
            )
        result = run.answer(box, key, where)
        self.assertIn(
            result, results_for(entry, button, key), f"{where}: result of the key {key}"
        )
        return result

    def converse(self, session, name, keys, launch=None, wine_args=None):
        """Holds one whole conversation. `keys` has one key per box; the
        boxes expected come from the table. Gives the transitions seen:
        (box shown, button of the result, next box shown or END)."""
        answers, current = [], "B01"
        for key in keys:
            self.assertNotEqual(current, ct.END, f"{name}: more keys than boxes")
            button = button_for_key(self.table[current], key)
            self.assertIsNotNone(
                button, f"{name}: the key {key} answers no button of {current}"
            )
            answers.append(button)
            current = self.table[current].next[button]
        expected = ct.walk(self.table, answers)

        if launch is None and wine_args is None:
            launch = (OPTIONS.exe, quoted(OPTIONS.exe))
        run = session.run(name, launch=launch, wine_args=wine_args)
        seen = []
        try:
            for step, (box_name, button, key) in enumerate(zip(expected, answers, keys), 1):
                entry = self.table[box_name]
                where = f"{name}, box {step} ({box_name})"
                box = run.next_box(f"{box_name} {entry.text[:40]!r}")
                self.check_box(box, ct.PROGRAM_NAME, entry.text, entry.style, where)
                if seen:
                    self.assertEqual(box.thread, run.boxes[0].thread, where + ": another thread")
                result = self.press(run, box, entry, button, key, where)
                seen.append((self._name_of(box), result))
            self.assertEqual(run.finish(), 0, name + ": exit code")
        except BaseException:
            run.abandon()
            session.reset()
            raise
        return self._transitions(seen)

    def _name_of(self, box):
        names = [e.name for e in self.table.values() if e.text == box.text and e.style == box.style]
        return names[0] if names else box.text

    def _transitions(self, seen):
        """Which button each result stands for, and where it led."""
        by_result = {v: k for k, v in ct.RESULTS.items()}
        taken = []
        for i, (name, result) in enumerate(seen):
            entry = self.table[name]
            button = "OK" if entry.remark else by_result[result]
            following = seen[i + 1][0] if i + 1 < len(seen) else ct.END
            taken.append((name, button, following))
        return taken


def quoted(path):
    return f'"{ws.windows_path(path)}"'


def session():
    return ws.Session(OPTIONS.boxwatch, run_limit=OPTIONS.run_limit)


class Conversations(Checks):
    """A planned set of whole conversations that shows every box and takes
    every transition of the table, several conversations at a time, each
    group on a display and a Wine prefix of its own."""

    def test_plan_takes_every_box_and_transition(self):
        plan = ct.plan(self.table)
        self.assertEqual({box for conversation in plan for box, _ in conversation}, set(self.table))
        self.assertEqual(
            {t for conversation in plan for t in conversation}, ct.transitions(self.table)
        )
        for conversation in plan:
            ct.walk(self.table, [button for _, button in conversation])
        keys = {key for conversation in self.keyed(plan) for key in conversation}
        self.assertEqual(keys, {"Return", "Escape", "y", "n", "a", "r", "i"})

    @staticmethod
    def keyed(plan):
        """Keys for the plan: where a button has two keys, they take turns
        over the plan, so that both are pressed."""
        turns = {button: 0 for button in KEYS}
        keyed = []
        for conversation in plan:
            keys = []
            for _, button in conversation:
                choices = KEYS[button]
                keys.append(choices[turns[button] % len(choices)])
                turns[button] += 1
            keyed.append(keys)
        return keyed

    def test_planned_conversations(self):
        plan = ct.plan(self.table)
        names = [
            f"conversation {number} ("
            + " ".join(f"{box}:{button}" for box, button in conversation)
            + ")"
            for number, conversation in enumerate(plan, 1)
        ]
        work = queue.Queue()
        for item in enumerate(self.keyed(plan)):
            work.put(item)
        outcomes, setup_errors = {}, []

        def worker():
            try:
                with session() as own:
                    while True:
                        try:
                            index, keys = work.get_nowait()
                        except queue.Empty:
                            return
                        try:
                            outcomes[index] = self.converse(own, names[index], keys)
                        except BaseException as error:  # reported below, with its conversation
                            outcomes[index] = error
            except BaseException as error:
                setup_errors.append(error)

        threads = [threading.Thread(target=worker) for _ in range(OPTIONS.sessions)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        if setup_errors:
            raise setup_errors[0]

        taken = set()
        for index, name in enumerate(names):
            with self.subTest(name):
                self.assertIn(index, outcomes, "not run")
                if isinstance(outcomes[index], BaseException):
                    raise outcomes[index]
                taken.update(outcomes[index])
        # What the program did, taken together, is the whole table.
        table = {
            (name, button, entry.next[button])
            for name, entry in self.table.items()
            for button in entry.next
        }
        self.assertEqual({name for name, _, _ in taken}, set(self.table), "boxes seen")
        self.assertEqual(taken, table, "transitions seen")


class Keys(Checks):
    """Enter, Esc and the mnemonic letters on real boxes, and the Retry loop."""

    CASES = (
        # description, one key per box, the boxes that must follow
        (
            "Return on every box answers with the first button",
            ["Return"] * 8,
            "B01 B05 B06 B09 B10 B11 B12 B63",
        ),
        ("the last button of each question", ["n", "i", "Return"], "B01 B02 B04"),
        (
            "Esc on the OK box B05 passes it, Esc on OK/Cancel B06 is Cancel: B07",
            ["y", "Escape", "Escape", "y", "a", "y", "Escape"],
            "B01 B05 B06 B07 B16 B17 B21",
        ),
        (
            "Return on OK/Cancel B06 is OK: B09; Return on B48 is OK; Esc on B58 is Cancel: B59",
            ["Return", "Return", "Return", "n", "Return", "Return", "i",
             "Return", "y", "Return", "Escape", "n", "Return"],
            "B01 B05 B06 B09 B08 B35 B36 B48 B54 B56 B58 B59 B60",
        ),
        (
            "Return on OK of the OK/Cancel box B58 ends the conversation",
            ["y", "Return", "Return", "n", "Return", "Return", "r",
             "y", "Return", "n", "Return", "y", "Return"],
            "B01 B05 B06 B09 B08 B35 B36 B50 B53 B54 B55 B56 B58",
        ),
        (
            "Retry on B02 four times, then Abort and the closing remark B03",
            ["n", "r"] * 4 + ["n", "a", "Return"],
            "B01 B02 " * 4 + "B01 B02 B03",
        ),
        (
            "Retry on B02 three times, then Yes goes on as on a first pass",
            ["n", "r"] * 3 + ["y", "Return", "Escape", "y", "r", "n", "Return"],
            "B01 B02 " * 3 + "B01 B05 B06 B07 B16 B30 B31",
        ),
    )

    def test_keys(self):
        with session() as own:
            for description, keys, boxes in self.CASES:
                with self.subTest(description):
                    answers, current = [], "B01"
                    for key in keys:
                        button = button_for_key(self.table[current], key)
                        answers.append(button)
                        current = self.table[current].next[button]
                    self.assertEqual(
                        ct.walk(self.table, answers),
                        boxes.split(),
                        "the case disagrees with the table",
                    )
                    self.converse(own, description, keys)


class CommandLine(Checks):
    """The first argument decides: the About box for exactly "/?" or "/help",
    the conversation for anything else. The command lines are handed to the
    program exactly as written, through CreateProcessW."""

    # description, command line after the program's token, what starts
    RAW = (
        ("no argument", "", "conversation"),
        ("/?", " /?", "about"),
        ("/help", " /help", "about"),
        ("/? in quotes", ' "/?"', "about"),
        ("quotes around the question mark", ' /"?"', "about"),
        ("/he, a pair of quotes, lp", ' /he""lp', "about"),
        ("a tab before /?", "\t/?", "about"),
        ("/? followed by more arguments", " /? more /help", "about"),
        ('"/? " in one pair of quotes', ' "/? "', "conversation"),
        ("/HELP", " /HELP", "conversation"),
        ("/Help", " /Help", "conversation"),
        ("-?", " -?", "conversation"),
        ("help", " help", "conversation"),
        ("/h", " /h", "conversation"),
        ("an empty argument", ' ""', "conversation"),
        ("/? as the second argument", " first /?", "conversation"),
        ("a Cyrillic argument", " /помощь", "conversation"),
    )

    # How the rest of a conversation is answered: No, Ignore, OK.
    SHORT_WAY = ["n", "i", "Return"]

    def about(self, own, name, keys_left, launch=None, wine_args=None):
        run = own.run(name, launch=launch, wine_args=wine_args)
        try:
            box = run.next_box("the About box")
            lines = box.text.split("\n")
            self.check_box(box, ABOUT_CAPTION, box.text, ABOUT_STYLE, name)
            self.assertEqual(len(lines), 7, f"{name}: lines of {box.text!r}")
            self.assertEqual(lines[0], ct.PROGRAM_NAME, name)
            self.assertEqual(lines[1], "Версия 2.6.x64", name)
            self.assertEqual((lines[2], lines[5]), ("", ""), name + ": lines 3 and 6")
            for number in (3, 4, 6):
                self.assertTrue(lines[number].strip(), f"{name}: line {number + 1} is empty")
            self.assertNotIn("\r", box.text, name)
            key = keys_left.pop(0)
            keys_left.append(key)
            run.answer(box, key, name + ": the About box")
            self.assertEqual(run.finish(), 0, name + ": exit code")
        except BaseException:
            run.abandon()
            own.reset()
            raise

    def test_command_lines(self):
        with session() as own:
            # The program in a folder with a blank in its name.
            blank = os.path.join(own.root, "with blank")
            os.mkdir(blank)
            exe_blank = shutil.copy(OPTIONS.exe, os.path.join(blank, "Boltomozg.exe"))
            cases = [
                (
                    f"{d}: {quoted(OPTIONS.exe) + tail}",
                    (OPTIONS.exe, quoted(OPTIONS.exe) + tail),
                    what,
                )
                for d, tail, what in self.RAW
            ]
            cases += [
                (
                    "the program's path in quotes with a blank, then /?",
                    (exe_blank, quoted(exe_blank) + " /?"),
                    "about",
                ),
                (
                    "the program's path without quotes, then /help",
                    (OPTIONS.exe, ws.windows_path(OPTIONS.exe) + " /help"),
                    "about",
                ),
            ]
            keys_left = ["Return", "Escape"]  # the About box is closed with each in turn
            for name, launch, what in cases:
                with self.subTest(name):
                    if what == "about":
                        self.about(own, name, keys_left, launch=launch)
                    else:
                        self.converse(own, name, self.SHORT_WAY, launch=launch)
            # Started the ordinary way, by wine with arguments.
            for args, what in (
                (["/?"], "about"),
                (["/help"], "about"),
                ([], "conversation"),
                ([""], "conversation"),
            ):
                name = f'wine Boltomozg.exe {" ".join(repr(a) for a in args)}'
                with self.subTest(name):
                    if what == "about":
                        self.about(own, name, keys_left, wine_args=[OPTIONS.exe] + args)
                    else:
                        self.converse(own, name, self.SHORT_WAY, wine_args=[OPTIONS.exe] + args)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    parser.add_argument("--exe", required=True, help="Boltomozg.exe")
    parser.add_argument("--boxwatch", required=True, help="boxwatch.exe")
    parser.add_argument("--table", required=True, help="conversation.tsv")
    parser.add_argument(
        "--sessions", type=int, default=3, help="Wine sessions side by side for the planned set"
    )
    parser.add_argument(
        "--run-limit", type=float, default=120.0, help="seconds that one run may take"
    )
    parser.add_argument("tests", nargs="*", help="test cases, e.g. Conversations Keys CommandLine")
    OPTIONS, rest = parser.parse_known_args()
    started = time.monotonic()
    passed = ws.run_tests(rest + OPTIONS.tests)
    print(f"wine tests took {time.monotonic() - started:.1f} s")
    sys.exit(0 if passed else 1)


if __name__ == "__main__":
    main()
