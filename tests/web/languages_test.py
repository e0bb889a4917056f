#!/usr/bin/python3
"""The page in every table of words (src/words), in a browser that prefers
its language: the words, the key table's keys in every language, the
tables written from right to left, the language chosen for each list of
tests/languages.tsv, and a table that lacks words; for those who read no
Russian, the line that says what the program is and the subtitles under
the boxes (src/words/subtitles), and the choice of them kept.

    languages_test.py --site build/web --table tests/conversation.tsv --keys tests/keys.tsv
                      --words src/words/words.py [--engine firefox|webkit] [TestCase...]

The options, the same for each of the page's test files: pagetest.main.
"""

import json
import os
import re
import shutil
import tempfile
import unittest

import browser
import conversation_table as ct
import engines
import key_table
import pagedialog
import wordtables
from pagetest import (ABOUT_CAPTION, OPTIONS, SUBTITLES, TEST_PAGES, THE_END, WORDS, PageTest,
                      from_disk_said, install_page, main, right_to_left_tags, said_on,
                      subtitles_for, typed, unloaded_said)


# The language and the direction of what the page says, its button and its
# link to the About box.
SPOKEN = """['status', 'again', 'about'].map((id) => document.getElementById(id))
    .flatMap((element) => [element.lang, element.dir])"""


def in_its_browser(test, tag):
    """TEST's check_language on the page in a browser that prefers the
    language TAG, a subtest of its own."""
    with test.subTest(language=tag):
        test.words = WORDS[tag]
        test.browser = engines.launch(
            OPTIONS.engine, language=test.words.browser_language(OPTIONS.engine))
        try:
            test.page = test.browser.new_page()
            test.check_language()
        finally:
            test.browser.close()


class Languages(PageTest):
    """Every table's words on the page, each in a browser of its own that
    prefers its language: the four button sets' labels and letter keys
    (answered by those letters), the icon words, the close control's name,
    the buttons in the language's direction; the line below the title that
    says what the program is; and the page's own texts at the end of a
    conversation, after the About box, where the program cannot be loaded,
    and opened from disk."""

    # The tags of the tables to show; None: every table.
    tags = None
    # A way through the four button sets: each box and its answer.
    WAY = [("B01", "No"), ("B02", "Retry"), ("B01", "Yes"), ("B05", "OK"), ("B06", "Cancel")]
    SHORTEST = ["No", "Abort", "OK"]

    @classmethod
    def setUpClass(cls):
        cls.table = ct.load(OPTIONS.table)
        cls.work = tempfile.mkdtemp(prefix="boltomozg-languages-")
        cls.folder = os.path.join(cls.work, "page")
        install_page(cls.folder)
        unloaded = os.path.join(cls.work, "no-wasm")
        shutil.copytree(cls.folder, unloaded)
        os.remove(os.path.join(unloaded, "boltomozg.wasm"))
        cls.server = browser.WebServer({"/": cls.folder, "/no-wasm/": unloaded})

    @classmethod
    def tearDownClass(cls):
        cls.server.close()
        shutil.rmtree(cls.work)

    def test_every_table_on_the_page(self):
        tags = sorted(WORDS) if self.tags is None else self.tags()
        if not tags:
            self.skipTest("no such table")
        for tag in tags:
            in_its_browser(self, tag)

    def check_language(self):
        tag = self.words.tag
        self.open()
        self.assertEqual({key: value for key, value in pagedialog.guide(self.page, False).items()
                          if key in ("line", "lang", "dir", "belowTitle")},
                         {"line": self.words.text("summary"), "lang": tag,
                          "dir": self.words.direction, "belowTitle": True}, tag)
        for name, button in self.WAY:
            self.check_entry(pagedialog.next_box(self.page), name, tag)
            self.assertIn(button, self.table[name].buttons)
            self.answer(self.table[name], button)
        for way, query, said, again in (("a conversation", "", "over", "again"),
                                        ("the About box", "?/help", "ended", "start")):
            self.open("index.html" + query)
            if query:
                box = pagedialog.next_box(self.page)
                self.check_box(box, ABOUT_CAPTION, box and box["text"], 0x40, ("OK",),
                               f"{tag}: the About box")
                self.page.key("Enter")
            else:
                for name, button in zip(ct.walk(self.table, self.SHORTEST), self.SHORTEST):
                    self.check_entry(pagedialog.next_box(self.page), name, tag)
                    self.answer(self.table[name], button)
            self.check_end(f"{tag}: {way}")
            self.assertEqual(self.page.evaluate(THE_END), [
                self.words.text(said), self.words.text(again), True, self.words.text("about"),
                True], f"{tag}: after {way}")
            self.assertEqual(self.page.evaluate(SPOKEN), [tag, self.words.direction] * 3)
        self.assertEqual(said_on(self.page, self.server.url("no-wasm/index.html"), self.words),
                         unloaded_said(self.words), tag)
        self.assertEqual(said_on(self.page, "file://" + os.path.join(self.folder, "index.html"),
                                 self.words), from_disk_said(self.words), tag)


class Subtitles(PageTest):
    """For those who read no Russian, in a browser that prefers German,
    Japanese or Hebrew: the line that says what the program is, below the
    title in that language; under every box of a whole conversation (the
    longest) and under the About box, its subtitle in English, after the
    box's text and before its buttons, while the box's words, name and
    description stay the program's Russian; the control of the subtitles,
    on. In a Russian browser: the line in Russian, and neither subtitles nor
    the control, the boxes as they were."""

    TAGS = ["de", "ja", "he", "ru"]

    @classmethod
    def setUpClass(cls):
        cls.table = ct.load(OPTIONS.table)
        cls.server = cls.serve()

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def test_a_whole_conversation_in_each_language(self):
        for tag in self.TAGS:
            in_its_browser(self, tag)

    def check_language(self):
        tag = self.words.tag
        self.open()
        for name, button in ct.longest(self.table):
            self.check_entry(pagedialog.next_box(self.page), name, tag)
            self.check_subtitle(ct.PROGRAM_NAME, self.table[name].text, f"{tag}: {name}")
            self.answer(self.table[name], button)
        self.check_end(tag)
        subtitled = subtitles_for(tag)
        self.assertEqual(self.guide(), {
            "line": self.words.text("summary"), "lang": tag, "dir": self.words.direction,
            "belowTitle": True, "shown": True, "guide": subtitled is not None,
            "control": subtitled and {"label": SUBTITLES[subtitled][0], "lang": subtitled,
                                      "checked": True, "last": True}}, tag)
        self.open("index.html?/help")
        box = pagedialog.next_box(self.page)
        self.check_box(box, ABOUT_CAPTION, box and box["text"], 0x40, ("OK",),
                       f"{tag}: the About box")
        self.check_subtitle(ABOUT_CAPTION, box["text"], f"{tag}: the About box")
        self.page.key("Enter")
        self.check_end(f"{tag}: the About box")


class SubtitlesKept(PageTest):
    """The choice of the subtitles across visits, in a German browser:
    turned off at the end of a conversation, the next visit's boxes have
    none and the control is off; turned on again, the next visit's have
    them. A browser that refuses the page any storage (Chromium blocking
    every site's data) shows them at each visit all the same, and the
    control works there while the page is open, with no fault."""

    language = "de"
    SHORTEST = ["No", "Abort", "OK"]

    def converse(self, subtitled):
        """The shortest conversation, with or without subtitles."""
        for name, button in zip(ct.walk(self.table, self.SHORTEST), self.SHORTEST):
            self.check_entry(pagedialog.next_box(self.page), name, "kept")
            if subtitled:
                self.check_subtitle(ct.PROGRAM_NAME, self.table[name].text, name)
            else:
                self.assertIsNone(pagedialog.subtitle(self.page, False), name)
            self.answer(self.table[name], button)
        self.check_end("kept")

    def control(self):
        return self.guide()["control"]["checked"]

    def test_the_choice_across_visits(self):
        self.open()
        self.assertTrue(self.control(), "on at first")
        self.converse(True)
        for on in (False, True):
            with self.subTest(on=on):
                self.page.click("#subtitles")
                self.assertEqual(self.control(), on)
                self.open()
                self.assertEqual(self.control(), on, "at the next visit")
                self.converse(on)

    def test_a_browser_that_keeps_nothing(self):
        if OPTIONS.engine != "chromium":
            self.skipTest("Chromium's profile blocks the storage")
        blocked = {"profile": {"default_content_setting_values": {"cookies": 2}}}
        kept = self.page
        with browser.Chromium(language=self.words.tag, preferences=blocked) as chromium:
            self.page = chromium.new_page()
            try:
                for visit in ("first", "again"):
                    self.open()
                    self.assertEqual(self.page.evaluate("""(() => {
                        try { return localStorage.length; } catch (e) { return e.name; }
                    })()"""), "SecurityError", "the storage refused")
                    self.assertTrue(self.control(), visit)
                    self.converse(True)
                    self.page.click("#subtitles")
                    self.assertFalse(self.control(), visit)
                    faults = [e for e in chromium.events
                              if e["method"] == "Runtime.exceptionThrown"]
                    self.assertEqual(faults, [], visit)
            finally:
                self.page = kept


class KeysInEveryLanguage(Languages):
    """The key table's rows of every language (tests/keys.tsv, made for each
    table) on the page's dialog alone, shown by a test page as the program
    would show it: each key on a box of its set, opened with its first
    button focused, presses what the table says, or nothing."""

    # Shows a box of the set; window.answered is the promise of its answer.
    SHOW = """(style, results, escape) => {
        window.answered = boltomozg.showDialog('', '', style, results, escape);
    }"""

    @classmethod
    def setUpClass(cls):
        cls.table = ct.load(OPTIONS.table)
        cls.server = browser.WebServer({"/": OPTIONS.site, "/tests/": TEST_PAGES})

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def check_language(self):
        tag = self.words.tag
        sets = {"".join(buttons): style for style, buttons in ct.BUTTON_SETS.items()}
        rows = [row for row in key_table.load(OPTIONS.keys) if row[1] == tag]
        self.assertTrue(rows, f"no keys for {tag}")
        self.page.navigate(self.server.url("tests/dialog.html"))
        for button_set, _, key, pressed in rows:
            style = sets[button_set]
            buttons = ct.BUTTON_SETS[style]
            escape = ct.ESCAPES[style]
            self.page.call(self.SHOW, style, [ct.RESULTS[b] for b in buttons],
                           ct.RESULTS[escape] if escape else 0)
            where = f"{tag}: {key} on {button_set}"
            self.assertEqual([b["label"] for b in pagedialog.next_box(self.page)["buttons"]],
                             [self.words.label(b) for b in buttons], where)
            action = typed(key)
            if not self.page.types_modified_letters and re.search(r"\+[^\x00-\x7f]", action):
                continue  # (this engine's driver types no such letter with a modifier)
            modifiers = browser.SHIFT if action.startswith("Shift+") else 0
            self.page.key(action.split("+")[-1], modifiers)
            if pressed is None:
                self.assertTrue(pagedialog.same_box(self.page), where + ": the box went")
                self.page.key("Enter")
                pressed = buttons[0]
            self.assertEqual(self.page.evaluate("window.answered"), ct.RESULTS[pressed], where)


class RightToLeft(Languages):
    """The tables written from right to left on the page."""

    @staticmethod
    def tags():
        return right_to_left_tags()


class Choice(unittest.TestCase):
    """The language that the page chooses for a browser's list of preferred
    languages (tests/languages.tsv): the first that a table answers to, as
    the Linux boxes choose it, English where none does."""

    @classmethod
    def setUpClass(cls):
        cls.server = browser.WebServer({"/": OPTIONS.site, "/tests/": TEST_PAGES})

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def test_each_list(self):
        rows = wordtables.users(OPTIONS.languages)
        self.assertTrue(rows, OPTIONS.languages)
        for _, preferred, tag in rows:
            with self.subTest(browser=preferred):
                if tag not in WORDS:
                    self.skipTest(f"no table {tag}")
                with browser.Chromium(language=preferred) as chromium:
                    page = chromium.new_page()
                    page.navigate(self.server.url("tests/dialog.html"))
                    page.run("boltomozg.showDialog('', '', 4, [6, 7], 0)")
                    box = pagedialog.next_box(page)
                    words = WORDS[tag]
                    self.assertEqual([(b["label"], b["lang"]) for b in box["buttons"]],
                                     [(words.label(b), words.tag) for b in ("Yes", "No")])


class LackingWords(PageTest):
    """A table that lacks words, or holds something else where a word
    belongs, breaks neither the page nor its boxes: each such word is
    English's, and a label without its & has no letter key of its own (the
    English initial still presses it). The page's copy here has such a
    Russian table; a Russian browser shows it."""

    language = "ru"
    # What the Russian table loses: each by its keys in the page's table
    # (the buttons by set and result: No on the Yes/No box).
    LOST = [("buttons", "4", "7"), ("icons", "question"), ("close",), ("texts", "about"),
            ("names",), ("direction",)]
    TABLE = "const BOLTOMOZG_WORDS = JSON.parse("

    @classmethod
    def serve(cls):
        cls.work = tempfile.mkdtemp(prefix="boltomozg-lacking-")
        cls.folder = os.path.join(cls.work, "page")
        install_page(cls.folder)
        path = os.path.join(cls.folder, "page.js")
        with open(path, encoding="utf-8") as f:
            lines = f.readlines()
        at = next(i for i, line in enumerate(lines) if line.startswith(cls.TABLE))
        table = json.loads(json.loads(lines[at][len(cls.TABLE):].rstrip().removesuffix(");")))
        russian = table["ru"]
        for keys in cls.LOST:
            holder = russian
            for key in keys[:-1]:
                holder = holder[key]
            del holder[keys[-1]]
        russian["texts"]["fromdisk"] = "".join(russian["texts"]["fromdisk"])
        # Cancel on the OK/Cancel box without its &.
        russian["buttons"]["1"]["2"] = russian["buttons"]["1"]["2"].replace("&", "")
        made = json.dumps(table, ensure_ascii=False)
        lines[at] = cls.TABLE + json.dumps(made, ensure_ascii=False) + ");\n"
        with open(path, "w", encoding="utf-8") as f:
            f.writelines(lines)
        return browser.WebServer({"/": cls.folder})

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.work)

    def test_english_for_each_word_lacking(self):
        russian, english = self.words, WORDS["en"]
        self.open()
        box = pagedialog.next_box(self.page)
        self.assertEqual([(b["label"], b["mnemonic"]) for b in box["buttons"]],
                         [(russian.label("Yes"), russian.letter("Yes")),
                          (english.label("No"), english.letter("No"))])
        self.assertEqual((box["iconName"], box["close"][0]["name"]),
                         (english.text("question"), english.text("close")))
        self.assertEqual(self.page.evaluate("document.getElementById('about').textContent"),
                         english.text("about"))
        # Yes, then OK: the OK/Cancel box, its Cancel without a letter key.
        self.page.key("Enter")
        self.check_entry_words(pagedialog.next_box(self.page), "B05")
        self.page.key("Enter")
        box = pagedialog.next_box(self.page)
        self.check_entry_words(box, "B06")
        self.assertEqual([(b["label"], b["mnemonic"]) for b in box["buttons"]],
                         [(russian.label("OK"), russian.letter("OK")),
                          (russian.label("Cancel"), None)])
        self.page.key(english.key("Cancel"))
        self.check_entry_words(pagedialog.next_box(self.page), self.table["B06"].next["Cancel"])
        faults = [e for e in self.browser.events if e["method"] == "Runtime.exceptionThrown"]
        self.assertEqual(faults, [])
        self.assertEqual(said_on(self.page, "file://" + os.path.join(self.folder, "index.html"),
                                 russian), from_disk_said(english))

    def check_entry_words(self, box, name):
        """The box of the table's entry `name`, whatever its words."""
        entry = self.table[name]
        self.assertEqual((box["caption"], box["text"], len(box["buttons"])),
                         (ct.PROGRAM_NAME, entry.text, len(entry.buttons)), name)


if __name__ == "__main__":
    main(__doc__)
