"""What the page's tests (tests/web/*_test.py) share: the built page
(build/web) served on 127.0.0.1 or installed as a web server would host it,
a browser in the language of a test's class, each box read back from the
page as a screen reader finds it (pagedialog.py) and compared with the table
of boxes, tests/conversation.tsv, and with the tables of words that words.py
reads (src/words), in the language that the browser prefers, and with the
subtitles that subtitles.py reads (src/words/subtitles); the keys that
a user types, what the page says where it holds no program, and the command
line that names the build's files (main)."""

import argparse
import glob
import os
import re
import subprocess
import sys
import unittest

import browser
import conversation_table as ct
import engines
import pagedialog
import subtitles
import wordtables
import words

# The command line's options, filled in by main(): one object all along, so
# that the test files import it by name.
OPTIONS = argparse.Namespace()
# The test pages (tests/web), which the server gives under /tests/.
TEST_PAGES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "web")


class Words(wordtables.Table):
    """A language's table of words (src/words) as the page shows it."""

    def __init__(self, words, marked, command):
        super().__init__(words, marked)
        self.command = command

    def key(self, button, style=None):
        """The key that types a button's letter unshifted (on a box of the
        style word: Table.letter)."""
        return wordtables.key_letter(self.letter(button, style))

    def text(self, key):
        return self.words[key]

    def from_disk(self):
        """The text for a page opened from disk: before, the command, after."""
        return list(self.command.match(self.words["fromdisk"]).groups())

    def browser_language(self, engine):
        """The language that a browser is told to prefer: the table's tag;
        WebKitGTK takes its language from a locale, the table's."""
        if engine != "webkit":
            return self.tag
        return self.words["locale"].split(".")[0].split("@")[0].replace("_", "-")


def load_words(path):
    """Every table beside words.py (src/words/*.tsv) by its tag."""
    return {tag: Words(table, marked, words.COMMAND)
            for tag, (table, marked) in wordtables.tables(os.path.dirname(path)).items()}


WORDS = {}  # every table by its tag, loaded in main()
# Each language of the subtitles by its tag: its control's label, and the
# subtitle of each line that a box shows; loaded in main().
SUBTITLES = {}
# What Esc and the close control give on each button set; None: nothing.
ESCAPE = {buttons: ct.ESCAPES[style] for style, buttons in ct.BUTTON_SETS.items()}

ABOUT_CAPTION = "О программе"
# The installed page's files, the worker among them, and those it keeps.
PAGE_FILES = ["boltomozg-192.png", "boltomozg.js", "boltomozg.svg", "boltomozg.wasm", "guide.js",
              "index.html", "manifest.webmanifest", "page.js", "subtitles-en.json", "worker.js"]
WORKER_FILES = [name for name in PAGE_FILES if name != "worker.js"]


def install_page(folder):
    """The page's files alone, installed as a web server would host them."""
    subprocess.run([OPTIONS.cmake, "--install", OPTIONS.site, "--component", "page",
                    "--prefix", folder], check=True, stdout=subprocess.DEVNULL)


def typed(key):
    """What a user does for a key of the key table (tests/keys.tsv): Esc is
    Escape, a capital letter comes with Shift."""
    return "Escape" if key == "Esc" else key if key == key.lower() else "Shift+" + key


def subtitles_for(tag):
    """The language of the subtitles that a page in the language TAG shows:
    its own where it has them, English otherwise; None for Russian, the
    conversation's own, which has none."""
    return None if tag == "ru" else tag if tag in SUBTITLES else "en"


def subtitled(tag, caption, text):
    """A box's subtitle in the language TAG: its caption, and its text line
    by line (an empty line stays empty)."""
    lines = SUBTITLES[tag][1]
    return {"caption": lines[caption],
            "text": "\n".join(lines[line] if line else "" for line in text.split("\n"))}


def right_to_left_tags():
    """The tags of the tables written from right to left."""
    return sorted(tag for tag, words in WORDS.items() if words.direction == "rtl")


class PageTest(unittest.TestCase):
    """A browser in the language of the class and a server for the page."""

    language = "en"

    @classmethod
    def setUpClass(cls):
        cls.table = ct.load(OPTIONS.table)
        cls.words = WORDS[cls.language]
        cls.server = cls.serve()
        try:
            cls.browser = engines.launch(OPTIONS.engine,
                                         language=cls.words.browser_language(OPTIONS.engine))
        except BaseException:
            cls.server.close()
            raise
        cls.page = cls.browser.new_page()

    @classmethod
    def serve(cls):
        """The built page, and the test pages under /tests/."""
        return browser.WebServer({"/": OPTIONS.site, "/tests/": TEST_PAGES})

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    def open(self, path="index.html"):
        self.page.navigate(self.server.url(path))

    def check_box(self, box, caption, text, style, buttons, where):
        """The dialog as the table has it, with the page's rules, in the
        words of the page's language: the buttons, the icon and the close
        control speak it and say so (lang), and the buttons stand in its
        direction, the first on the right where that is right to left."""
        words = self.words
        msg = f"{where}: {box}"
        self.assertIsNotNone(box, where + ": the run ended instead of showing a box")
        self.assertEqual((box["tag"], box["role"], box["modal"]), ("dialog", "alertdialog", True),
                         msg)
        self.assertEqual(box["caption"], caption, msg + ": caption")
        self.assertEqual(box["text"], text, msg + ": text")
        self.assertEqual(box["textElements"], 0, msg + ": the text holds elements")
        self.assertEqual(box["icon"], ct.ICONS.get(style & ct.ICONMASK), msg + ": icon")
        if box["icon"]:
            self.assertEqual((box["iconName"], box["iconLang"]),
                             (words.text(box["icon"]), words.tag), msg + ": the icon's name")
        self.assertEqual([b["label"] for b in box["buttons"]], [words.label(b) for b in buttons],
                         msg + ": buttons")
        self.assertEqual([b["mnemonic"] for b in box["buttons"]],
                         [words.letter(b, style) for b in buttons], msg + ": mnemonics")
        self.assertEqual([b["lang"] for b in box["buttons"]], [words.tag] * len(buttons),
                         msg + ": the buttons' language")
        # In reading order, row by row where they wrap.
        rtl = words.direction == "rtl"
        places = [(round(b["top"]), -b["right"] if rtl else b["left"]) for b in box["buttons"]]
        self.assertEqual(places, sorted(set(places)), msg + ": the buttons' order on the page")
        self.assertFalse(any(b["disabled"] for b in box["buttons"]), msg)
        self.assertEqual(box["focused"], 0, msg + ": the first button is not focused")
        self.assertEqual(box["close"], [{"name": words.text("close"), "lang": words.tag,
                                         "disabled": ESCAPE[tuple(buttons)] is None}],
                         msg + ": close control")

    def letters(self, action, style=None):
        """The action with each {Button} and {en:Button} its letter key
        (on a box of the style word: Table.letter), upper case after Shift."""
        def letter(found):
            shift, language, button = found.groups()
            words = WORDS["en"] if language else self.words
            return (shift or "") + (words.letter(button, style).upper() if shift
                                    else words.key(button, style))
        return re.sub(r"(Shift\+)?\{(en:)?(\w+)\}", letter, action)

    def check_entry(self, box, name, where):
        entry = self.table[name]
        self.check_box(box, ct.PROGRAM_NAME, entry.text, entry.style, entry.buttons,
                       f"{where} ({name})")

    def guide(self):
        """What the page says of the program (pagedialog.guide), once the
        guide has come where the page's language has subtitles."""
        return pagedialog.guide(self.page, subtitles_for(self.words.tag) is not None)

    def settle(self):
        """Once the open box takes nothing more: where the page shows
        subtitles, the box's, which moves its buttons as it comes (after the
        first box, or while it is up)."""
        control = self.guide()["control"]
        if control and control["checked"] and self.page.evaluate(
                "document.querySelector('dialog[open]') !== null"):
            pagedialog.subtitle(self.page)

    def check_subtitle(self, caption, text, where, wait=True):
        """The open box's subtitle for a page in the language of the class's
        words: in its subtitles' language, after the box's text and before
        its buttons, outside what names and describes the box; none in
        Russian (WAIT: once the guide has come, or the subtitle)."""
        tag = subtitles_for(self.words.tag)
        if tag is None:
            self.guide()
            self.assertIsNone(pagedialog.subtitle(self.page, False), where + ": a subtitle")
            return
        seen = pagedialog.subtitle(self.page, wait)
        expected = dict(subtitled(tag, caption, text), lang=tag,
                        dir=WORDS[tag].direction if tag in WORDS else "ltr",
                        order=["caption", "text", "subtitle", "buttons"], inNames=False,
                        shown=True)
        self.assertEqual(seen, expected, where + ": subtitle")

    def answer(self, entry, button):
        """The first button by Enter, the others by their letter key. A letter
        that two buttons mark presses the first of them from the focused
        button on: where an earlier button marks it too, Tab takes the focus
        to the button first."""
        if button == entry.buttons[0]:
            self.page.key("Enter")
            return
        at = entry.buttons.index(button)
        key = self.words.key(button, entry.style)
        if key in [self.words.key(earlier, entry.style) for earlier in entry.buttons[:at]]:
            for _ in range(at):
                self.page.key("Tab")
        self.page.key(key)

    def check_end(self, where):
        self.assertIsNone(pagedialog.next_box(self.page), where + ": a box after the end")
        self.assertEqual(pagedialog.exit_code(self.page), "0", where + ": exit code")


# What the page says at the end of a run, its button to start again (shown
# and focused) and its link to the About box (shown).
THE_END = """(() => {
    const again = document.getElementById('again');
    const about = document.getElementById('about');
    return [document.getElementById('status').textContent, again.textContent,
            !again.hidden && document.activeElement === again,
            about.textContent, about.getClientRects().length > 0];
})()"""


# What the page says once it says something else than that it is loading
# (its words for that given), the dialogs, and what can be pressed: the
# button, the About link; and the code in what it says.
SAID = """(loading) => new Promise((resolve) => {
    const status = document.getElementById('status');
    const shown = (element) => element.getClientRects().length > 0;
    const check = () => {
        if (status.textContent && status.textContent !== loading) {
            resolve([status.textContent, document.querySelectorAll('dialog').length,
                     shown(document.getElementById('again')),
                     shown(document.getElementById('about')),
                     [...status.querySelectorAll('code')].map((c) => c.textContent)]);
            return true;
        }
        return false;
    };
    if (!check()) new MutationObserver(check).observe(status, { childList: true });
})"""


def said_on(page, url, words):
    """What the page at `url` says (SAID) in the language of `words`."""
    page.navigate(url)
    return page.call(SAID, words.text("loading"))


def unloaded_said(words):
    """SAID where the program could not be loaded from the server."""
    return [words.text("unloaded"), 0, True, True, []]


def from_disk_said(words):
    """SAID for the page opened from disk: how to serve it, nothing to press."""
    before, command, after = words.from_disk()
    return [before + command + after, 0, False, False, [command]]


def main(doc):
    """Runs the cases of the calling test file (whose docstring is `doc`)
    named on the command line, every one where none is, with the options
    that each of the page's test files takes."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--site", required=True, help="the built page's folder")
    parser.add_argument("--table", required=True, help="tests/conversation.tsv")
    parser.add_argument("--keys", required=True, help="tests/keys.tsv")
    parser.add_argument("--words", required=True, help="src/words/words.py, beside its tables")
    parser.add_argument("--languages", help="tests/languages.tsv, for the choice of a language")
    parser.add_argument("--cmake", default="cmake", help="CMake, to install the page")
    parser.add_argument("--makeworker", help="makeworker.py, for another release's worker")
    parser.add_argument("--worker", help="the worker's template, for another release's")
    parser.add_argument("--axe", help="axe-core's axe.min.js")
    parser.add_argument("--engine", choices=engines.ENGINES, default="chromium",
                        help="the browser engine (the protocol tests need chromium)")
    rest = parser.parse_known_args(namespace=OPTIONS)[1]
    WORDS.update(load_words(OPTIONS.words))
    SUBTITLES.update(subtitles.load(glob.glob(os.path.join(os.path.dirname(OPTIONS.words),
                                                           "subtitles", "*.tsv"))))
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
