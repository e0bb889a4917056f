#!/usr/bin/python3
"""The Linux program in a Wayland session (sway, headless) that is all it
has: no X display, no Qt platform named. Its Qt boxes are answered with
real keys (wtype), their titles read back from sway's tree."""
import itertools
import os
import subprocess
import sys
import unittest

import conversation_table as ct
from wayland import WaylandSession

PROGRAM = "build/linux/boltomozg"
TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "conversation.tsv")
TIMEOUT = 30
# The application's id that sway shows: the desktop entry's name, by which a
# desktop finds the entry's name and icon for the window.
APP_ID = "boltomozg"

# A button's key: its letter, alone as on Windows or with Alt as its
# mnemonic; Esc for Cancel. A box without the button ignores its key.
KEYS = {"OK": "o", "Cancel": "Escape", "Yes": "y", "No": "n",
        "Abort": "alt+a", "Retry": "alt+r", "Ignore": "alt+i"}
# What Esc presses: OK on OK, Cancel on OK/Cancel, nothing elsewhere.
ESCAPE = {ct.BUTTON_SETS[kind]: button for kind, button in ct.ESCAPES.items() if button}
IGNORING = [buttons for buttons in ct.BUTTON_SETS.values() if buttons not in ESCAPE]
# Every other way for Esc to go: (buttons, the one it presses or None).
WRONG_ESCAPES = {(buttons, pressed) for buttons in ct.BUTTON_SETS.values()
                 for pressed in (*buttons, None) if pressed != ESCAPE.get(buttons)}


def pressed(buttons, key, wrong=None):
    """The button that `key` presses on a box of `buttons`, or None; Esc as
    `wrong` has it on its buttons, where given."""
    if key != "Escape":
        return next((b for b in buttons if KEYS[b] == key), None)
    if wrong is not None and wrong[0] == buttons:
        return wrong[1]
    return ESCAPE.get(buttons)


def plans(table):
    """Every conversation from B01 to a closing remark, each box with the
    keys that answer it: Esc on a remark (Esc on OK is OK), the button's key
    elsewhere, and Esc before it on at most one box of each kind where Esc
    must do nothing. (Esc on a second such box would be seen only as far as
    the first lets it: a wrong Esc there already changes the way.)"""
    for conversation in ct.conversations(table):
        if not table[conversation[-1][0]].remark:
            continue
        kinds = [[None] + [i for i, (name, _) in enumerate(conversation)
                           if table[name].buttons == kind] for kind in IGNORING]
        for tried in itertools.product(*kinds):
            yield [(name, button, ["Escape"] if table[name].remark
                    else ["Escape"] * (i in tried) + [KEYS[button]])
                   for i, (name, button) in enumerate(conversation)]


def shows(table, plan, wrong):
    """Whether holding `plan` fails where Esc goes the `wrong` way, however
    quickly the boxes come and go: at the first key that Esc's way changes,
    the box waits for an answer that does not come, or the box that it
    brings instead of the table's next one ends the conversation too early,
    or ignores every key that it is sent before a new box is awaited."""
    for step, (name, button, sent) in enumerate(plan):
        entry = table[name]
        for i, key in enumerate(sent):
            got = pressed(entry.buttons, key, wrong)
            if got == pressed(entry.buttons, key):
                continue
            if got is None:
                return True
            instead, right = entry.next[got], entry.next[button]
            if instead in (right, ct.END):
                return instead != right
            rest = sent[i + 1:] + [k for _, _, keys in plan[step + 1:step + 2] for k in keys]
            return all(pressed(table[instead].buttons, k, wrong) is None for k in rest)
    return False


def chosen(table):
    """Few short conversations that together show every wrong way of Esc on
    the button sets that the conversation shows: greedily, the shortest that
    shows the most not shown yet. (One alone cannot: an Esc that pressed the
    very button pressed after it would not be seen.)"""
    candidates = sorted(plans(table), key=len)
    shown = {entry.buttons for entry in table.values()}
    unseen, chosen = {wrong for wrong in WRONG_ESCAPES if wrong[0] in shown}, []
    while unseen:
        best = max(candidates, key=lambda plan: sum(shows(table, plan, w) for w in unseen))
        seen = {w for w in unseen if shows(table, best, w)}
        if not seen:
            raise ValueError(f"no conversation shows Esc going these ways: {unseen}")
        unseen -= seen
        chosen.append(best)
    return chosen


class WaylandBoxes(unittest.TestCase):
    def test_conversations_with_real_keys(self):
        # Each box is answered with keys that only its own buttons take, so a
        # box other than the table's next one, or a key that answers where it
        # must not, leaves the conversation waiting, or ends it too early or
        # too late.
        table = ct.load(TABLE)
        with WaylandSession() as session:
            for plan in chosen(table):
                with self.subTest(" ".join(f"{name}:{keys}" for name, _, keys in plan)):
                    self.hold(session, table, plan)

    def hold(self, session, table, plan):
        program = subprocess.Popen([PROGRAM], env=session.env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            seen = set()
            for name, _, keys in plan:
                window = session.next_window(seen, program, repr(table[name]))
                self.assertEqual((window["name"], window["app_id"]), (ct.PROGRAM_NAME, APP_ID),
                                 name)
                for key in keys:
                    session.key(key)
            try:
                code = program.wait(TIMEOUT)
            except subprocess.TimeoutExpired:
                self.fail(f"the program went on after {plan[-1][0]}")
        finally:
            if program.poll() is None:
                program.kill()
            out, err = program.communicate()
        self.assertEqual(code, 0, err.decode(errors="replace"))
        self.assertEqual(len(seen), len(plan))
        # The terminal was not used: the boxes were the desktop's.
        self.assertEqual(out, b"", err)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        PROGRAM = sys.argv.pop(1)
    unittest.main()
