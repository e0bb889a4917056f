#!/usr/bin/python3
"""The Qt box in every language that has a table (WORDS/*.tsv, read by
WORDS/words.py), on a real X display. Under each table's own locale as LANG,
every button set shows the table's labels with their letters, in the order
of the table's direction: mirrored for right to left, the first button and
the icon on the right, the Russian text still read from the left. The icon
is named by the table's word, and each label's letter presses the first
button from the focused one on that it marks (two may share a letter, as
on Windows' boxes): from the first button, and with Alt from its own.
Then the user's settings of each row of LANGUAGES: the box speaks the
row's table.

    qtlanguages_test.py QTPROBE WORDS LANGUAGES
"""
import json
import subprocess
import sys
import unittest

import conversation_table as ct
import wordtables
from xdisplay import XDisplay

PROBE, WORDS, LANGUAGES = sys.argv[1:4] if len(sys.argv) > 3 else (
    "build/linux/tests/qt/qtprobe", "src/words", "tests/languages.tsv")
del sys.argv[1:4]
TIMEOUT = 60
CAPTION, TEXT = "Болтомозг", "Вы хакер?"
# Every button set, each with another icon, round again where the sets are
# more: every icon's word is seen too.
STYLES = [buttons | sorted(ct.ICONS)[number % len(ct.ICONS)]
          for number, buttons in enumerate(sorted(ct.BUTTON_SETS))]


def letter(marked):
    """The letter that a label's & marks, as typed."""
    return wordtables.key_letter(wordtables.marked_letter(marked))


class QtLanguages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tables = wordtables.tables(WORDS)
        cls.display = XDisplay(reset=False).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.display.__exit__(None, None, None)

    def env(self, settings):
        """The display's environment with the user's settings only."""
        env = {k: v for k, v in self.display.env.items()
               if k not in wordtables.SETTINGS and not k.startswith("LC_")}
        env.update({k: v for k, v in settings.items() if v is not None})
        return dict(env, QT_QPA_PLATFORM="xcb")

    def probe(self, env, boxes):
        """What the probe saw of each box, given as (style, the Tabs typed
        first, key, modifier), up to the first that stayed open; and what
        it said on standard error."""
        told = "".join(f"{style:#x} {tabs} {key} {modifier}\n"
                       for style, tabs, key, modifier in boxes)
        done = subprocess.run([PROBE, CAPTION, TEXT], input=told, env=env, capture_output=True,
                              text=True, timeout=TIMEOUT)
        self.assertEqual(done.returncode, 0, done.stderr)
        return [json.loads(line) for line in done.stdout.splitlines()], done.stderr

    def assertShows(self, seen, tag, style):
        """The box shows the table's words for its style, in the table's
        direction, with the first button focused."""
        words, marked = self.tables[tag]
        what = f"{style:#x} in {tag}"
        self.assertNotIn("failed", seen, what)
        self.assertEqual((seen["title"], seen["text"]), (CAPTION, TEXT), what)
        labels = list(marked[style & ct.TYPEMASK].values())
        mirrored = words["direction"] == "rtl"
        shown = [button["label"] for button in seen["buttons"]]
        self.assertEqual(shown, labels[::-1] if mirrored else labels, f"{what}: left to right")
        focused = [button["label"] for button in seen["buttons"] if button["focused"]]
        self.assertEqual(focused, labels[:1], what)
        self.assertEqual(seen["iconName"], words[ct.ICONS[style & ct.ICONMASK]], what)
        self.assertFalse(seen["textRightToLeft"], f"{what}: the Russian text reads from the left")
        icon, text = seen["iconPlace"], seen["textPlace"]
        if mirrored:
            self.assertGreaterEqual(icon["left"], text["right"], f"{what}: the icon on the right")
        else:
            self.assertLessEqual(icon["right"], text["left"], f"{what}: the icon on the left")

    def test_every_table_in_its_own_locale(self):
        for tag, (words, marked) in self.tables.items():
            with self.subTest(tag=tag, LANG=words["locale"]):
                # (style, the button focused with Tab, whose letter is typed,
                # with which modifier, the button that it presses)
                cases = []
                for style in STYLES:
                    names = ct.BUTTON_SETS[style & ct.TYPEMASK]
                    letters = [letter(marked[style & ct.TYPEMASK][name]) for name in names]
                    for tabs, name in enumerate(names):
                        first = names[letters.index(letters[tabs])]
                        cases += [(style, 0, name, "-", first), (style, tabs, name, "alt", name)]
                seen, said = self.probe(self.env({"LANG": words["locale"]}), [
                    (style, tabs, letter(marked[style & ct.TYPEMASK][name]), modifier)
                    for style, tabs, name, modifier, _ in cases])
                self.assertEqual(said, "", f"{tag}: Qt had nothing to say")
                for (style, tabs, name, modifier, pressed), box in zip(cases, seen):
                    self.assertShows(box, tag, style)
                    what = (f"{marked[style & ct.TYPEMASK][name]!r}'s letter ({modifier}) on "
                            f"{style:#x} in {tag}, {tabs} Tab first")
                    self.assertFalse(box["stayedOpen"], what)
                    self.assertEqual(box["result"], ct.RESULTS[pressed], what)
                self.assertEqual(len(seen), len(cases), f"{tag}: every box shown")

    def test_each_users_settings_choose_the_same_table(self):
        for settings, _, tag in wordtables.users(LANGUAGES):
            with self.subTest(tag=tag, **settings):
                if tag not in self.tables:
                    self.skipTest(f"no table {tag} here")
                seen, _ = self.probe(self.env(settings),
                                     [(style, 0, "Enter", "-") for style in STYLES])
                for style, box in zip(STYLES, seen):
                    self.assertShows(box, tag, style)
                self.assertEqual(len(seen), len(STYLES), "every box shown")

    def test_the_locale_that_the_system_has_chooses(self):
        # As a gettext program reads the settings: a locale that the system
        # lacks leaves the C locale, English whatever LANGUAGE says; a name
        # that glibc's aliases expand is that locale's, LANGUAGE's too.
        cases = [({"LANG": "de_XX.UTF-8"}, "en"),
                 ({"LANG": "xx_YY.UTF-8", "LANGUAGE": "de"}, "en"),
                 ({"LANG": "german"}, "de"),
                 ({"LANG": "en_US.UTF-8", "LANGUAGE": "C:de"}, "en"),
                 ({"LANG": "en_US.UTF-8", "LANGUAGE": "russian"}, "ru")]
        for settings, tag in cases:
            with self.subTest(tag=tag, **settings):
                seen, _ = self.probe(self.env(settings), [(STYLES[0], 0, "Enter", "-")])
                self.assertEqual(len(seen), 1, "the box shown")
                self.assertShows(seen[0], tag, STYLES[0])


if __name__ == "__main__":
    unittest.main()
