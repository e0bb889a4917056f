#!/usr/bin/python3
"""The zip's README.txt names the buttons with the very words that the boxes
show: the Russian half as Wine's boxes label them in a Russian locale, the
English half as in an English one. Each locale's session runs the program
through a box of every button set with more than one button and reads the
labels back from the screen (the mnemonic's & left out).

    readme_words_test.py --exe Boltomozg.exe --boxwatch boxwatch.exe --table TSV \
        --readme res/windows-readme.txt
"""

import argparse
import re
import sys
import unittest

import conversation_table as ct
import winesession as ws

OPTIONS = None  # set from the command line in main()

# Two runs that show each set: Tab and Space press the second button, No,
# whatever its label; Return presses the first.
RUNS = [
    # No on B01, Abort on B02 and the closing remark B03.
    [("Tab", "space"), ("Return",), ("Return",)],
    # The first button of every box, through the OK/Cancel box B06, to the end.
    [("Return",)] * 8,
]
LOCALES = {"ru": "ru_RU.UTF-8", "en": "C.UTF-8"}


def halves(readme):
    """The Russian and the English half of the README."""
    russian, _, english = readme.partition("\n\n\n")
    return {"ru": russian, "en": english}


def named_sets(language, text):
    """The button sets that a half of the README names: «Да»/«Нет», Yes/No."""
    if language == "ru":
        return {tuple(re.findall("«([^»]+)»", found))
                for found in re.findall(r"«[^»]+»(?:/«[^»]+»)+", text)}
    return {tuple(found.split("/")) for found in re.findall(r"\b[A-Z][A-Za-z]*(?:/[A-Z][A-Za-z]*)+",
                                                            text)}


class ReadmeWords(unittest.TestCase):
    def shown_sets(self, locale):
        """The labels of every box of the runs, per button set, as shown."""
        table = ct.load(OPTIONS.table)
        shown = {}
        with ws.Session(OPTIONS.boxwatch, locale=locale) as session:
            for number, keys in enumerate(RUNS, 1):
                name = f"{locale}, run {number}"
                run = session.run(name, wine_args=[OPTIONS.exe])
                try:
                    for step, presses in enumerate(keys, 1):
                        box = run.next_box(f"box {step}")
                        entry = next(e for e in table.values() if e.text == box.text)
                        labels = tuple(label.replace("&", "") for _, label in box.buttons)
                        shown.setdefault(entry.buttons, set()).add(labels)
                        for key in presses[:-1]:
                            session.key(key)
                        run.answer(box, presses[-1], f"{name}, box {step}")
                    self.assertEqual(run.finish(), 0, f"{name}: exit code")
                except BaseException:
                    run.abandon()
                    raise
        return shown

    def test_the_readme_names_the_buttons_as_the_boxes_do(self):
        with open(OPTIONS.readme, encoding="utf-8") as f:
            readme = halves(f.read())
        for language, locale in LOCALES.items():
            with self.subTest(locale):
                shown = self.shown_sets(locale)
                self.assertEqual(set(shown), {e.buttons for e in ct.load(OPTIONS.table).values()},
                                 "the runs did not show every button set of the conversation")
                for labels in shown.values():
                    self.assertEqual(len(labels), 1, f"one set labelled in two ways: {labels}")
                sets = {next(iter(labels)) for buttons, labels in shown.items()
                        if len(buttons) > 1}
                self.assertEqual(named_sets(language, readme[language]), sets,
                                 f"the button words of the README's {language} half")


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--boxwatch", required=True)
    parser.add_argument("--table", required=True)
    parser.add_argument("--readme", required=True)
    OPTIONS, rest = parser.parse_known_args()
    sys.exit(0 if ws.run_tests(rest) else 1)


if __name__ == "__main__":
    main()
