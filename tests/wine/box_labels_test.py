#!/usr/bin/python3
"""Every table of words holds the labels of Boltomozg.exe's own boxes under
Wine: in each table's locale the program goes through one conversation that
shows every button set, one box at a time, and each box's buttons, read back
from the screen, are the table's labels, & included, left to right in the
table's direction (right to left: the first button on the right).

    box_labels_test.py --exe Boltomozg.exe --boxwatch boxwatch.exe --table conversation.tsv \
        --words src/words

--words is a folder of tables (LANGUAGE.tsv), read by the build's own
words.py. The languages share one Wine session; each run has its own LANG.
"""

import argparse
import locale
import sys
import unittest

import conversation_table as ct
import winesession as ws
import wordtables

OPTIONS = None  # set from the command line in main()


def shortest_showing_every_set(table):
    """The shortest conversation, as (box, button) steps, that shows a box
    of every button set that the conversation shows."""
    every = {entry.buttons for entry in table.values()}
    return min((way for way in ct.conversations(table)
                if {table[name].buttons for name, _ in way} == every), key=len)


def installed(name):
    """Whether the C library knows the locale; Wine speaks English in one it does not."""
    before = locale.setlocale(locale.LC_ALL)
    try:
        locale.setlocale(locale.LC_ALL, name)
        return True
    except locale.Error:
        return False
    finally:
        locale.setlocale(locale.LC_ALL, before)


class BoxLabels(unittest.TestCase):
    maxDiff = None  # the whole of every box that differs

    def shown(self, session, tag, where, table, way):
        """The buttons of every box of the conversation in the locale, as
        (style word, [(result, label) left to right])."""
        run = session.run(tag, wine_args=[OPTIONS.exe], locale=where)
        boxes = []
        try:
            for step, (name, button) in enumerate(way, 1):
                expected = f"{tag}: box {step}, {name}"
                box = run.next_box(expected)
                if box.text != table[name].text:
                    raise ws.Failure(f"{expected}: the box says {box.text!r}")
                boxes.append((box.style, box.buttons))
                # Tab goes through the buttons in the order of their results
                # whichever way they stand; Return presses the first.
                index = table[name].buttons.index(button)
                for _ in range(index):
                    session.key("Tab")
                result = run.answer(box, "space" if index else "Return", expected)
                if result != ct.RESULTS[button]:
                    raise ws.Failure(f"{expected}: {button} pressed, result {result}")
            if run.finish() != 0:
                raise ws.Failure(f"{tag}: exit code {run.exit_code}")
        except BaseException:
            run.abandon()
            session.reset()
            raise
        return boxes

    def test_every_table_has_the_labels_of_the_boxes(self):
        languages = [language for language, _ in wordtables.tables(OPTIONS.words).values()]
        table = ct.load(OPTIONS.table)
        way = shortest_showing_every_set(table)
        with ws.Session(OPTIONS.boxwatch, run_limit=OPTIONS.run_limit) as session:
            for language in languages:
                tag, where = language["tag"], language["locale"]
                with self.subTest(tag, locale=where):
                    self.assertTrue(installed(where), f"{tag}: no locale {where} here")
                    shown, expected = [], []
                    for style, buttons in self.shown(session, tag, where, table, way):
                        results = ct.BUTTON_SETS[style & ct.TYPEMASK]
                        labels = [(ct.RESULTS[r], language[r]) for r in results]
                        if language["direction"] == "rtl":
                            labels.reverse()
                        shown.append(("/".join(results), buttons))
                        expected.append(("/".join(results), labels))
                    self.assertEqual(shown, expected, f"{tag} in {where}: the boxes' buttons "
                                     "(result, label) left to right")


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--boxwatch", required=True)
    parser.add_argument("--table", required=True, help="the conversation's table")
    parser.add_argument("--words", required=True, help="the folder of the tables of words")
    parser.add_argument("--run-limit", type=float, default=120.0,
                        help="seconds that one language's run may take")
    OPTIONS, rest = parser.parse_known_args()
    sys.exit(0 if ws.run_tests(rest) else 1)


if __name__ == "__main__":
    main()
