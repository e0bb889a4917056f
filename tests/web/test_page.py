#!/usr/bin/python3
"""The program in the browser: the built page (build/web) served on
127.0.0.1, in Debian's headless Chromium, answered with real key presses,
clicks and touches. Each box is read back from the page as a screen reader
finds it (role, the caption and text that aria-labelledby and
aria-describedby name, the icon, the buttons in order) and compared with the
table of boxes, tests/conversation.tsv, and with the tables of words that
words.py reads (src/words), in the language that the browser prefers.

    test_page.py --site build/web --table tests/conversation.tsv --keys tests/keys.tsv
                 --words src/words/words.py [--languages tests/languages.tsv] [TestCase...]
"""

import argparse
import json
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.request

import browser
import conversation_table as ct
import engines
import key_table
import pagedialog
import wordtables
import words

OPTIONS = None  # set from the command line in main()
HERE = os.path.dirname(os.path.abspath(__file__))


class Words(wordtables.Table):
    """A language's table of words (src/words) as the page shows it."""

    def __init__(self, words, marked, command):
        super().__init__(words, marked)
        self.command = command

    def key(self, button):
        """The key that types a button's letter unshifted."""
        return wordtables.key_letter(self.letter(button))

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
# What Esc and the close control give on each button set; None: nothing.
ESCAPE = {buttons: ct.ESCAPES[style] for style, buttons in ct.BUTTON_SETS.items()}

ABOUT_CAPTION = "О программе"
# The installed page's files, the worker among them, and those it keeps.
PAGE_FILES = ["boltomozg-192.png", "boltomozg.js", "boltomozg.svg", "boltomozg.wasm",
              "index.html", "manifest.webmanifest", "page.js", "worker.js"]
WORKER_FILES = [name for name in PAGE_FILES if name != "worker.js"]


def install_page(folder):
    """The page's files alone, installed as a web server would host them."""
    subprocess.run([OPTIONS.cmake, "--install", OPTIONS.site, "--component", "page",
                    "--prefix", folder], check=True, stdout=subprocess.DEVNULL)


def typed(key):
    """What a user does for a key of the key table (tests/keys.tsv): Esc is
    Escape, a capital letter comes with Shift."""
    return "Escape" if key == "Esc" else key if key == key.lower() else "Shift+" + key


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
        return browser.WebServer({"/": OPTIONS.site, "/tests/": HERE})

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
                         [words.letter(b) for b in buttons], msg + ": mnemonics")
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

    def letters(self, action):
        """The action with each {Button} and {en:Button} its letter key,
        upper case after Shift."""
        def letter(found):
            shift, language, button = found.groups()
            words = WORDS["en"] if language else self.words
            return (shift or "") + (words.letter(button).upper() if shift else words.key(button))
        return re.sub(r"(Shift\+)?\{(en:)?(\w+)\}", letter, action)

    def check_entry(self, box, name, where):
        entry = self.table[name]
        self.check_box(box, ct.PROGRAM_NAME, entry.text, entry.style, entry.buttons,
                       f"{where} ({name})")

    def answer(self, entry, button):
        """The first button by Enter, the others by their letter key. A letter
        that two buttons mark presses the first of them from the focused
        button on: where an earlier button marks it too, Tab takes the focus
        to the button first."""
        if button == entry.buttons[0]:
            self.page.key("Enter")
            return
        at = entry.buttons.index(button)
        key = self.words.key(button)
        if key in [self.words.key(earlier) for earlier in entry.buttons[:at]]:
            for _ in range(at):
                self.page.key("Tab")
        self.page.key(key)

    def check_end(self, where):
        self.assertIsNone(pagedialog.next_box(self.page), where + ": a box after the end")
        self.assertEqual(pagedialog.exit_code(self.page), "0", where + ": exit code")


class Conversations(PageTest):
    """The covering set of conversations: every box, every transition."""

    def converse(self, answers, where):
        for step, (name, button) in enumerate(answers, 1):
            box = pagedialog.next_box(self.page)
            self.check_entry(box, name, f"{where}, box {step}")
            self.answer(self.table[name], button)
        self.check_end(where)

    def test_covering_set(self):
        plan = ct.plan(self.table)
        taken = {step for conversation in plan for step in conversation}
        self.assertEqual(taken, ct.transitions(self.table), "the plan misses transitions")
        for number, conversation in enumerate(plan, 1):
            with self.subTest(conversation=number):
                self.open()
                # The walk of the table for these answers: the boxes expected.
                names = ct.walk(self.table, [button for _, button in conversation])
                self.assertEqual(names, [name for name, _ in conversation])
                self.converse(conversation, f"conversation {number}")

    def test_retry_loop(self):
        self.open()
        rounds = [("B01", "No"), ("B02", "Retry")] * 3
        self.converse(rounds + [("B01", "No"), ("B02", "Ignore"), ("B04", "OK")], "Retry loop")

    def test_the_address_decides_between_about_and_conversation(self):
        cases = [
            ("?/help", True), ("?/%3F", True), ("?/%3f", True), ("?/?", True),
            ("?%2Fhelp", True), ("?/he%6Cp", True), ("?/help#more", True),
            ("", False), ("?", False), ("?#/help", False), ("#/help", False),
            ("?/HELP", False), ("?/Help", False), ("?/help+", False), ("?/help%20", False),
            ("?%20/help", False), ("?/%3F%3F", False), ("?/h", False), ("?-?", False),
            ("?%D0%A1%D0%BF%D1%80%D0%B0%D0%B2%D0%BA%D0%B0", False), ("?/help/", False),
            ("?/%", False), ("?/%3", False), ("?/%zz", False),
        ]
        for query, about in cases:
            with self.subTest(query=query):
                self.open("index.html" + query)
                box = pagedialog.next_box(self.page)
                if about:
                    self.check_box(box, ABOUT_CAPTION, box and box["text"], 0x40, ("OK",), query)
                    self.assertEqual(box["text"].split("\n")[0], ct.PROGRAM_NAME)
                    self.assertEqual(len(box["text"].split("\n")), 7, query)
                else:
                    self.check_entry(box, "B01", query)
                self.page.key("Enter")
                if about:
                    self.check_end(query)


class Keys(PageTest):
    """Each key rule on each button set, on an English page."""

    # Where each button set comes up, and the answers that lead there.
    BOXES = {"OK": ("B05", ["Yes"]), "OKCancel": ("B06", ["Yes", "OK"]),
             "YesNo": ("B01", []), "AbortRetryIgnore": ("B02", ["No"])}
    # Button set, what is done, the button it presses (None: nothing happens).
    # {Button} is that button's letter key in the page's language, {en:Button}
    # in English.
    CASES = [
        ("OK", "Enter", "OK"), ("OK", "Space", "OK"), ("OK", "Tab Enter", "OK"),
        ("OK", "{OK}", "OK"), ("OK", "Alt+{OK}", "OK"), ("OK", "Shift+{OK}", "OK"),
        ("OK", "Escape", "OK"), ("OK", "close", "OK"), ("OK", "click:OK", "OK"),
        ("OK", "tap:OK", "OK"), ("OK", "x", None),
        ("OKCancel", "Enter", "OK"), ("OKCancel", "Space", "OK"),
        ("OKCancel", "Tab Enter", "Cancel"), ("OKCancel", "Tab Space", "Cancel"),
        ("OKCancel", "Shift+Tab Enter", "Cancel"), ("OKCancel", "Tab Tab Enter", "OK"),
        ("OKCancel", "{OK}", "OK"), ("OKCancel", "{Cancel}", "Cancel"),
        ("OKCancel", "Alt+{Cancel}", "Cancel"),
        ("OKCancel", "Escape", "Cancel"), ("OKCancel", "close", "Cancel"),
        ("OKCancel", "click:Cancel", "Cancel"), ("OKCancel", "tap:Cancel", "Cancel"),
        ("YesNo", "Enter", "Yes"), ("YesNo", "Space", "Yes"), ("YesNo", "Tab Enter", "No"),
        ("YesNo", "Tab Tab Enter", "Yes"), ("YesNo", "Shift+Tab Space", "No"),
        ("YesNo", "{Yes}", "Yes"), ("YesNo", "{No}", "No"), ("YesNo", "Alt+{No}", "No"),
        ("YesNo", "Shift+{No}", "No"), ("YesNo", "Escape", None),
        ("YesNo", "Escape Escape Escape", None), ("YesNo", "close", None),
        ("YesNo", "Escape Tab Enter", "No"), ("YesNo", "click:No", "No"),
        ("YesNo", "tap:No", "No"), ("YesNo", "x", None), ("YesNo", "hold:Enter", "Yes"),
        ("AbortRetryIgnore", "Enter", "Abort"), ("AbortRetryIgnore", "Space", "Abort"),
        ("AbortRetryIgnore", "Tab Enter", "Retry"),
        ("AbortRetryIgnore", "Tab Tab Enter", "Ignore"),
        ("AbortRetryIgnore", "Tab Tab Tab Space", "Abort"),
        ("AbortRetryIgnore", "Shift+Tab Enter", "Ignore"),
        ("AbortRetryIgnore", "{Abort}", "Abort"), ("AbortRetryIgnore", "{Retry}", "Retry"),
        ("AbortRetryIgnore", "{Ignore}", "Ignore"), ("AbortRetryIgnore", "Alt+{Ignore}", "Ignore"),
        ("AbortRetryIgnore", "Escape", None), ("AbortRetryIgnore", "close", None),
        ("AbortRetryIgnore", "Escape Escape {Retry}", "Retry"),
        ("AbortRetryIgnore", "click:Ignore", "Ignore"),
    ]

    def do(self, action):
        """One thing a user does: keys separated by spaces, a key held down,
        a click on the close control, a click or a touch on a button by its
        English name."""
        if action.startswith("hold:"):
            self.page.key(action[5:], repeats=3)
            return
        if action == "close":
            self.page.click("dialog[open] button[aria-label]")
            return
        if ":" in action:
            how, button = action.split(":")
            do = self.page.click if how == "click" else self.page.tap
            do("dialog[open] button", self.words.label(button))
            return
        for key in action.split():
            modifiers = 0
            while "+" in key[1:]:
                modifier, key = key.split("+", 1)
                modifiers |= {"Alt": browser.ALT, "Shift": browser.SHIFT}[modifier]
            self.page.key(key, modifiers)

    def test_keys_on_every_button_set(self):
        # The key table's rows in the page's language, then the page's own.
        rows = [(button_set, typed(key), pressed)
                for button_set, language, key, pressed in key_table.load(OPTIONS.keys)
                if language == self.language]
        for button_set, action, pressed in rows + self.CASES:
            action = self.letters(action)
            with self.subTest(buttons=button_set, action=action):
                if not self.page.types_modified_letters and re.search(r"\+[^\x00-\x7f]", action):
                    self.skipTest("this engine's driver types no non-Latin letter with a modifier")
                self.check_action(button_set, action, pressed)

    def check_action(self, button_set, action, pressed):
        name, way = self.BOXES[button_set]
        self.open()
        current = "B01"
        for answer in way:
            self.check_entry(pagedialog.next_box(self.page), current, "on the way")
            self.answer(self.table[current], answer)
            current = self.table[current].next[answer]
        self.assertEqual(current, name)
        self.check_entry(pagedialog.next_box(self.page), name, button_set)
        self.do(action)
        where = f"{action} on {button_set}"
        if pressed is None:
            self.assertTrue(pagedialog.same_box(self.page), where + ": the box went")
            self.assertGreaterEqual(self.page.evaluate(
                "[...document.querySelectorAll('dialog[open] .buttons button')]"
                ".indexOf(document.activeElement)"), 0, where + ": the focus left the buttons")
            return
        following = self.table[name].next[pressed]
        box = pagedialog.next_box(self.page)
        if following == ct.END:
            self.assertIsNone(box, where)
        else:
            self.check_entry(box, following, where)
            self.assertTrue(pagedialog.same_box(self.page), where + ": answered more than one box")


class RussianKeys(Keys):
    """The labels and mnemonics of a Russian page: Cyrillic letters."""

    language = "ru"
    CASES = [
        ("OK", "Alt+{OK}", "OK"), ("OKCancel", "Alt+{Cancel}", "Cancel"),
        ("OKCancel", "Alt+{en:Cancel}", "Cancel"), ("YesNo", "Alt+{No}", "No"),
        ("YesNo", "close", None), ("YesNo", "Tab Enter", "No"), ("YesNo", "click:No", "No"),
        ("AbortRetryIgnore", "Alt+{Ignore}", "Ignore"),
    ]


class PlainText(PageTest):
    """The dialog shows what it is given as text: markup stays markup, line
    feeds are line breaks. A test page calls the page's dialog itself."""

    CASES = [
        ("<b>bold</b> & <i>italic</i>", "plain", 1),
        ("<img src=x onerror=\"document.title='run'\">", "<em>caption</em>", 1),
        ("<script>document.title='run'</script>", "script", 1),
        ("one\ntwo\nthree", "lines", 3),
        ("first\r\nsecond", "CR LF", 2),
        ("  indented\n\nafter an empty line", "empty line", 3),
        ("&lt;not an entity&gt; &amp;", "entities", 1),
    ]
    LINES = """(() => {
        const dialog = document.querySelector('dialog[open]');
        const text = document.getElementById(dialog.getAttribute('aria-describedby'));
        const range = document.createRange();
        range.selectNodeContents(text);
        const height = range.getBoundingClientRect().height;
        return [Math.round(height / parseFloat(getComputedStyle(text).lineHeight)),
                dialog.querySelectorAll('b, i, em, img, script').length, document.title];
    })()"""

    def test_markup_and_line_feeds_are_text(self):
        for text, caption, lines in self.CASES:
            with self.subTest(text=text):
                self.open("tests/dialog.html")
                self.page.call("""(caption, text) => {
                    window.result = null;
                    boltomozg.showDialog(caption, text, 0x40, [1, 2], 2)
                        .then((r) => { window.result = r; });
                }""", caption, text)
                box = pagedialog.next_box(self.page)
                self.check_box(box, caption, text, 0x40, ("OK", "Cancel"), repr(text))
                self.assertEqual(self.page.evaluate(self.LINES), [lines, 0, "Dialog"])
                self.page.key("Escape")
                self.assertEqual(self.page.evaluate("window.result"), 2, "Esc gives Cancel")


class OutOfMemory(PageTest):
    """Memory running out: the program's first allocation fails (a test page
    fills the heap and refuses to grow it), the run-time reports the failure
    in the "Error" box, and the exit code is 217."""

    REPORT = re.compile(r"An unhandled exception occurred at \$([0-9A-F]{8}):\r\n"
                        r"EOutOfMemory: Out of memory\r\n(  \$[0-9A-F]{8}\r\n)+\r\n")

    def test_failure_report_and_exit_code(self):
        # With memory to spare, this address would show the About box.
        self.open("tests/outofmemory.html?/help")
        box = pagedialog.next_box(self.page)
        self.assertIsNotNone(box, "no box")
        match = self.REPORT.fullmatch(box["text"])
        self.assertIsNotNone(match, repr(box["text"]))
        if OPTIONS.engine != "webkit":  # WebKit's stack traces give no code offsets
            self.assertNotEqual(match.group(1), "00000000", "no code address in the report")
        self.check_box(box, "Error", box["text"], 0, ("OK",), "report")
        self.page.key("Enter")
        self.assertIsNone(pagedialog.next_box(self.page), "a box after the report")
        self.assertEqual(pagedialog.exit_code(self.page), "217")


class Page(PageTest):
    """The page itself: its title and icon, its own files only under its
    Content-Security-Policy, a box that fits from a phone to a desktop, and
    the end of a run with a button to start again."""

    def test_own_files_only_and_no_faults(self):
        self.page.send("Network.enable")
        self.page.send("Log.enable")
        self.page.send("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.violations = [];
            document.addEventListener('securitypolicyviolation',
                (e) => violations.push(e.violatedDirective + ' ' + e.blockedURI));"""})
        self.open()
        self.check_entry(pagedialog.next_box(self.page), "B01", "first box")
        self.assertEqual(self.page.evaluate("document.title"), ct.PROGRAM_NAME)
        icons = self.page.evaluate("""Promise.all([...document.querySelectorAll('link[rel=icon]')]
            .map((link) => fetch(link.href).then((r) => [r.status, r.headers.get('Content-Type'),
                                                        link.type])))""")
        self.assertEqual(icons, [[200, "image/svg+xml", "image/svg+xml"],
                                 [200, "image/png", "image/png"]])
        for key in ("{No}", "{Abort}", "Enter"):
            self.page.key(self.letters(key))
        self.check_end("a short conversation")

        origin = self.server.url()
        requests = [e["params"]["request"]["url"] for e in self.browser.events
                    if e["method"] == "Network.requestWillBeSent"]
        self.assertEqual({url[len(origin):] for url in requests if url.startswith(origin)},
                         set(WORKER_FILES))
        self.assertEqual([url for url in requests if not url.startswith(origin)], [])
        faults = [e for e in self.browser.events if e["method"] == "Runtime.exceptionThrown" or
                  (e["method"] == "Log.entryAdded" and e["params"]["entry"]["level"] == "error")
                  or (e["method"] == "Runtime.consoleAPICalled" and
                      e["params"]["type"] in ("error", "warning"))]
        self.assertEqual(faults, [])
        self.assertEqual(self.page.evaluate("violations"), [])

        # A script written into the page, or an image from elsewhere, is refused.
        elsewhere = f"http://localhost:{self.server.port}/boltomozg.png"
        self.page.call("""(elsewhere) => new Promise((done) => {
            const inline = document.createElement('script');
            inline.textContent = 'window.ranInline = true';
            document.head.append(inline);
            const image = new Image();
            image.onerror = () => done();
            image.src = elsewhere;
        })""", elsewhere)
        self.assertIsNone(self.page.evaluate("window.ranInline"))
        self.assertEqual(self.page.evaluate("violations"),
                         ["script-src-elem inline", "img-src " + elsewhere])

    # Viewports in CSS pixels, and device pixels to a CSS pixel: a 200-pixel
    # square; a 1280x720 window at 400 % zoom (320x180 at 4); the cut sizes
    # of small landscape phones; phones, a tablet, a desktop.
    SIZES = [(200, 200, 1), (320, 180, 4), (341, 192, 2), (480, 270, 2), (320, 568, 2),
             (390, 844, 3), (768, 1024, 2), (1920, 1080, 1)]
    # The longest text of the conversation, and the widest button set.
    WAYS = {"B16": [("B01", "Yes"), ("B05", "OK"), ("B06", "Cancel"), ("B07", "Yes")],
            "B02": [("B01", "No")]}
    LAYOUT = """(() => {
        const dialog = document.querySelector('dialog[open]');
        const d = dialog.getBoundingClientRect();
        const rect = (e) => e.getBoundingClientRect();
        const parts = [dialog.querySelector('.caption'), dialog.querySelector('.text'),
                       ...dialog.querySelectorAll('button')];
        const logo = document.querySelector('h1 img');
        return {
            page: document.documentElement.scrollWidth <= innerWidth,
            inside: d.left >= 0 && d.right <= innerWidth && d.top >= 0 && d.bottom <= innerHeight,
            top: dialog.scrollTop === 0 && rect(parts[0]).top >= d.top &&
                 rect(parts[0]).bottom <= Math.min(d.bottom, innerHeight),
            across: dialog.scrollWidth <= dialog.clientWidth &&
                    parts.every((e) => rect(e).left >= d.left && rect(e).right <= d.right &&
                                       rect(e).width > 0),
            targets: [...dialog.querySelectorAll('button')].map((b) =>
                [Math.round(rect(b).width), Math.round(rect(b).height)]),
            // A picture drawn for the screen: a vector one, or pixels enough.
            logo: new URL(logo.currentSrc).pathname.endsWith('.svg') ||
                  logo.naturalWidth >= logo.width * devicePixelRatio,
        };
    })()"""
    # Once the logo has come (the page loads it with the page below the box).
    LOGO = """new Promise((resolve) => {
        const logo = document.querySelector('h1 img');
        if (logo.complete && logo.currentSrc) resolve(true);
        logo.addEventListener('load', () => resolve(true));
        logo.addEventListener('error', () => resolve(false));
    })"""
    # Scrolls the box one wheel step down; whether its last button is wholly in view.
    SCROLLED = """(() => {
        const dialog = document.querySelector('dialog[open]');
        const buttons = dialog.querySelectorAll('.buttons button');
        const last = buttons[buttons.length - 1].getBoundingClientRect();
        const d = dialog.getBoundingClientRect();
        return last.top >= Math.max(d.top, 0) && last.bottom <= Math.min(d.bottom, innerHeight);
    })()"""

    def test_every_size_reads_and_answers(self):
        for width, height, scale in self.SIZES:
            for name, way in self.WAYS.items():
                with self.subTest(width=width, height=height, box=name):
                    self.check_size(width, height, scale, name, way)
        self.page.send("Emulation.clearDeviceMetricsOverride")

    def check_size(self, width, height, scale, name, way):
        where = f"{name} at {width}x{height}"
        self.page.send("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale,
            "mobile": width < 600})
        self.open()
        for step, button in way:
            self.check_entry(pagedialog.next_box(self.page), step, "on the way")
            self.answer(self.table[step], button)
        self.check_entry(pagedialog.next_box(self.page), name, where)
        self.assertTrue(self.page.evaluate(self.LOGO), where + ": no logo")
        layout = self.page.evaluate(self.LAYOUT)
        targets = layout.pop("targets")
        self.assertEqual(layout, {"page": True, "inside": True, "top": True, "across": True,
                                  "logo": True}, where)
        for target in targets:
            self.assertGreaterEqual(min(target), 44, f"{where}: a button of {target} pixels")
        # The wheel brings the last button into view; a click on it answers.
        x, y = self.page.call("""() => {
            const r = document.querySelector('dialog[open] .content').getBoundingClientRect();
            return [r.left + r.width / 2, Math.max(r.top, 0) + 10];
        }""")
        for _ in range(50):
            if self.page.evaluate(self.SCROLLED):
                break
            self.page.send("Input.dispatchMouseEvent", {
                "type": "mouseWheel", "x": x, "y": y, "deltaX": 0, "deltaY": 60})
            pagedialog.same_box(self.page)  # a frame for the scroll to land
        self.assertTrue(self.page.evaluate(self.SCROLLED), where + ": the last button not reached")
        last = self.table[name].buttons[-1]
        self.page.click("dialog[open] .buttons button", self.words.label(last))
        self.check_entry(pagedialog.next_box(self.page), self.table[name].next[last],
                         where + ": after " + last)

    def test_dark_scheme_follows_the_system(self):
        colours = """(() => {
            const luminance = (element, property) => {
                const [r, g, b] = getComputedStyle(element)[property].match(/\\d+/g).map(Number);
                return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
            };
            const dialog = document.querySelector('dialog[open]');
            return [luminance(document.documentElement, 'backgroundColor'),
                    luminance(dialog, 'backgroundColor'), luminance(dialog, 'color'),
                    luminance(dialog.querySelector('.buttons button'), 'backgroundColor')];
        })()"""
        seen = {}
        for scheme in ("light", "dark"):
            self.page.send("Emulation.setEmulatedMedia", {
                "features": [{"name": "prefers-color-scheme", "value": scheme}]})
            self.open()
            self.check_entry(pagedialog.next_box(self.page), "B01", scheme)
            seen[scheme] = self.page.evaluate(colours)
        self.page.send("Emulation.setEmulatedMedia", {"features": []})
        page, box, text, button = seen["light"]
        self.assertTrue(page > 0.8 and box > 0.8 and button > 0.8 and text < 0.2, seen)
        page, box, text, button = seen["dark"]
        self.assertTrue(page < 0.2 and box < 0.2 and button < 0.3 and text > 0.8, seen)

    # Under forced colours: the heading's colours against the system's, the
    # frames of the default button and of the others, and the close control's
    # frame and colour against the system's grey.
    FORCED = """(() => {
        const probe = document.body.appendChild(document.createElement('span'));
        const system = (colour) => {
            probe.style.color = colour;
            return getComputedStyle(probe).color;
        };
        const frame = (element) => {
            const style = getComputedStyle(element);
            return style.borderTopStyle === 'none' ? 0 : parseFloat(style.borderTopWidth);
        };
        const dialog = document.querySelector('dialog[open]');
        const [first, ...others] = dialog.querySelectorAll('.buttons button');
        const close = dialog.querySelector('.close');
        const heading = getComputedStyle(document.querySelector('h1')).color;
        const seen = {
            forced: matchMedia('(forced-colors: active)').matches,
            heading: heading === system('CanvasText'),
            defaultStandsOut: others.every((button) => frame(first) > frame(button)),
            closeFramed: frame(close) > 0,
            closeGrey: getComputedStyle(close).color === system('GrayText'),
        };
        probe.remove();
        return seen;
    })()"""

    def test_forced_colours(self):
        for scheme in ("light", "dark"):
            with self.subTest(scheme=scheme):
                self.page.send("Emulation.setEmulatedMedia", {"features": [
                    {"name": "forced-colors", "value": "active"},
                    {"name": "prefers-color-scheme", "value": scheme}]})
                self.open()
                self.check_entry(pagedialog.next_box(self.page), "B01", scheme)
                # Away from the default button: its focus ring marks it no more.
                self.page.key("Tab")
                self.assertEqual(self.page.evaluate(self.FORCED), {
                    "forced": True, "heading": True, "defaultStandsOut": True,
                    "closeFramed": False, "closeGrey": True}, scheme)
        self.page.send("Emulation.setEmulatedMedia", {"features": []})


class TheEnd(PageTest):
    """The end of a run: what the page says after the About box and after a
    conversation, the button that leads to the conversation, the way to the
    About box, and keys held from the last box that press nothing."""

    END = """(() => {
        const again = document.getElementById('again');
        const about = document.getElementById('about');
        return [document.getElementById('status').textContent, again.textContent,
                !again.hidden && document.activeElement === again,
                about.textContent, about.getClientRects().length > 0];
    })()"""

    def to_the_end(self, query, keys):
        self.open("index.html" + query)
        for key in keys:
            pagedialog.next_box(self.page)
            self.page.key(self.letters(key))
        self.check_end(query or "a conversation")

    def test_after_about_and_after_a_conversation(self):
        for query, keys, said, button in (("?/help", ["Enter"], "ended", "start"),
                                          ("", ["{No}", "{Abort}", "Enter"], "over", "again"),
                                          ("?/help", ["Escape"], "ended", "start")):
            with self.subTest(query=query, keys=keys):
                self.to_the_end(query, keys)
                self.assertEqual(self.page.evaluate(self.END), [
                    self.words.text(said), self.words.text(button), True,
                    self.words.text("about"), True])
                self.page.key("Enter")
                self.page.browser.wait_event("Page.domContentEventFired", self.page.session)
                self.check_entry(pagedialog.next_box(self.page), "B01", "after " + button)
                self.assertEqual(self.page.evaluate("location.search"), "")

    def test_the_way_to_the_about_box(self):
        self.to_the_end("", ["{No}", "{Abort}", "Enter"])
        self.page.click("#about")
        self.page.browser.wait_event("Page.domContentEventFired", self.page.session)
        self.assertEqual(pagedialog.next_box(self.page)["caption"], ABOUT_CAPTION)

    def test_held_keys_never_restart(self):
        for query, keys in (("?/help", ["Enter"]), ("?/help", ["Space"]),
                            ("", ["{No}", "{Abort}", "Enter"]), ("", ["{No}", "{Abort}", "Space"])):
            with self.subTest(query=query, held=keys[-1]):
                self.open("index.html" + query)
                for key in keys[:-1]:
                    pagedialog.next_box(self.page)
                    self.page.key(self.letters(key))
                pagedialog.next_box(self.page)
                # Clicks on the button are what starts the program again; the
                # key events are handled before the protocol answers.
                self.page.evaluate("""window.clicks = 0; document.addEventListener('click',
                    (e) => { if (e.target.id === 'again') clicks += 1; }, true)""")
                self.page.key(keys[-1], repeats=5)
                self.check_end("held " + keys[-1])
                self.assertEqual(self.page.evaluate("clicks"), 0, "a held key pressed the button")
                self.assertTrue(self.page.evaluate(self.END)[2], "the button lost the focus")
                # A fresh press of the same key does press it.
                self.page.key(keys[-1])
                self.page.browser.wait_event("Page.domContentEventFired", self.page.session)
                self.check_entry(pagedialog.next_box(self.page), "B01", "a fresh press")


class App(PageTest):
    """The page as an app that people keep: installable, playable with the
    server stopped and the browser's HTTP cache off after one visit (and not
    without its worker), a visit again answered by the browser's routes;
    copies in two folders of one host that keep their
    own caches; a new release found at every start, installed only whole,
    taking over when the page is next opened or when the user starts again;
    a worker that steps aside when another site takes its address."""

    @classmethod
    def serve(cls):
        cls.work = tempfile.mkdtemp(prefix="boltomozg-app-")
        cls.folder = os.path.join(cls.work, "page")
        install_page(cls.folder)
        cls.next_release = cls.release("next")
        return browser.WebServer({"/tests/": HERE})

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.work)

    @classmethod
    def release(cls, name):
        """Another release of the page: its page and its script mark it, its
        program carries one more (custom) section, and its worker is made
        for it."""
        folder = os.path.join(cls.work, name)
        shutil.copytree(cls.folder, folder)
        index = os.path.join(folder, "index.html")
        with open(index, encoding="utf-8") as f:
            text = f.read()
        with open(index, "w", encoding="utf-8") as f:
            f.write(text.replace("</head>", f'<meta name="release" content="{name}">\n</head>'))
        with open(os.path.join(folder, "page.js"), "a", encoding="utf-8") as f:
            f.write(f"// {name}\n")
        # A custom section: id 0, its size, its name's size, the name.
        with open(os.path.join(folder, "boltomozg.wasm"), "ab") as f:
            f.write(bytes([0, 1 + len(name), len(name)]) + name.encode())
        files = [os.path.join(folder, file) for file in WORKER_FILES]
        subprocess.run([sys.executable, OPTIONS.makeworker, "--template", OPTIONS.worker,
                        "--version", "9.9.9", "--out", os.path.join(folder, "worker.js"),
                        *files], check=True)
        return folder

    def site(self, name):
        """A folder of its own for a test, with the page installed an hour
        ago: the server says when a file was last changed to the second, and
        a browser that asks whether a file changed since then is told no
        when the new one was written within the same second."""
        folder = os.path.join(self.work, name)
        shutil.copytree(self.folder, folder)
        then = time.time() - 3600
        for file in os.listdir(folder):
            os.utime(os.path.join(folder, file), (then, then))
        return folder

    # Before the page's scripts: what becomes of the next worker that the
    # page's registration installs, "installed" or "failed".
    WATCH = """window.installed = new Promise((resolve) => {
        if (!navigator.serviceWorker) return;
        navigator.serviceWorker.getRegistration().then((r) => {
            if (!r) return;
            const follow = (worker) => {
                const check = () => {
                    if (worker.state === 'installed' || worker.state === 'activated') {
                        resolve('installed');
                    } else if (worker.state === 'redundant') {
                        resolve('failed');
                    }
                };
                worker.addEventListener('statechange', check);
                check();
            };
            if (r.installing) follow(r.installing);
            else if (r.waiting) resolve('installed');
            r.addEventListener('updatefound', () => follow(r.installing));
        });
    });"""
    MARK = "document.querySelector('meta[name=release]')?.content || ''"
    # The names of the caches that the origin holds.
    CACHES = "caches.keys()"
    # Resolves once the registration of `scope` has no worker installing or
    # waiting and its active one is activated: the new release in place.
    SETTLED = """(scope) => navigator.serviceWorker.getRegistration(scope).then((r) =>
        new Promise((resolve) => {
            const check = () => {
                if (!r.installing && !r.waiting && r.active && r.active.state === 'activated') {
                    resolve(true);
                    return;
                }
                for (const w of [r.installing, r.waiting, r.active]) {
                    if (w) w.addEventListener('statechange', check, { once: true });
                }
            };
            r.addEventListener('updatefound', check);
            check();
        }))"""

    def visit(self, server, path="index.html", page=None):
        """The page at `path`, in a tab of its own unless `page` is given,
        up to its first box and its worker active."""
        if page is None:
            page = self.browser.new_page()
            page.send("Network.enable")
            page.send("Page.addScriptToEvaluateOnNewDocument", {"source": self.WATCH})
        page.navigate(server.url(path))
        self.check_entry(pagedialog.next_box(page), "B01", path)
        page.evaluate("navigator.serviceWorker.ready.then(() => true)")
        return page

    def settle(self, server, scope):
        """Once no page of the folder is open: its new release in place."""
        other = self.browser.new_page()
        other.navigate(server.url("tests/dialog.html"))
        self.assertTrue(other.call(self.SETTLED, scope))
        other.close()

    def test_installable(self):
        with browser.WebServer({"/": self.folder}) as server:
            page = self.visit(server)
            self.assertEqual(page.send("Page.getInstallabilityErrors")["installabilityErrors"], [])
            manifest = page.send("Page.getAppManifest")
            self.assertEqual(manifest["errors"], [])
            self.assertEqual(json.loads(manifest["data"])["lang"], "ru")
            page.close()

    def plays_offline(self, page, url):
        """Whether the page at `url` holds the About box and a conversation
        with no network: the server is stopped, the HTTP cache off."""
        page.send("Network.setCacheDisabled", {"cacheDisabled": True})
        try:
            page.navigate(url + "index.html?/help")
        except browser.DevToolsError:
            return False
        self.assertEqual(pagedialog.next_box(page)["caption"], ABOUT_CAPTION)
        page.key("Enter")
        self.assertEqual(pagedialog.exit_code(page), "0")
        # The app's start address, the folder, and a conversation.
        page.navigate(url)
        for name, key in (("B01", "{No}"), ("B02", "{Abort}"), ("B03", "Enter")):
            self.check_entry(pagedialog.next_box(page), name, "offline")
            page.key(self.letters(key))
        self.assertIsNone(pagedialog.next_box(page), "a box after the end")
        self.assertEqual(pagedialog.exit_code(page), "0")
        return True

    def test_offline_after_one_visit_and_not_without_the_worker(self):
        for bypass in (False, True):
            with self.subTest(bypass_worker=bypass):
                server = browser.WebServer({"/": self.folder})
                try:
                    page = self.visit(server)
                finally:
                    server.close()
                page.send("Network.setBypassServiceWorker", {"bypass": bypass})
                self.assertEqual(self.plays_offline(page, server.url()), not bypass)
                page.close()

    def test_a_visit_again_takes_the_release_from_the_routes(self):
        # Chromium answers the release's files from the cache by the routes
        # that the worker gave it at its install, without starting the
        # worker. A route that it refused, or a pattern that matches
        # nothing, would leave every file to the worker's fetch handler: the
        # page still works, only slower, and nothing else would tell.
        with browser.WebServer({"/": self.folder}) as server:
            self.visit(server).close()
            for path in ("", "index.html"):
                with self.subTest(path=path or "the folder"):
                    page = self.browser.new_page()
                    page.send("Network.enable")
                    page.navigate(server.url(path))
                    self.check_entry(pagedialog.next_box(page), "B01", path)
                    sources = {}
                    for event in self.browser.events:
                        if event["method"] == "Network.responseReceived" and \
                                event.get("sessionId") == page.session:
                            response = event["params"]["response"]
                            name = response["url"][len(server.url()):] or "index.html"
                            routed = response.get("serviceWorkerRouterInfo", {})
                            sources[name] = routed.get("actualSourceType", "the worker or network")
                    page.close()
                    # What the first box needs, at least, came: the page, its
                    # script and the program.
                    self.assertLessEqual({"index.html", "page.js", "boltomozg.js",
                                          "boltomozg.wasm"}, set(sources), sources)
                    for name, source in sources.items():
                        if name in WORKER_FILES:
                            self.assertEqual(source, "cache", name)

    def test_two_copies_on_one_host_keep_their_own_caches(self):
        a, b = self.site("a"), self.site("b")
        with browser.WebServer({"/a/": a, "/b/": b, "/tests/": HERE}) as server:
            # Caches of the release before the folder went into their names,
            # one for each copy: each copy's worker drops only its own.
            tests = self.browser.new_page()
            tests.navigate(server.url("tests/dialog.html"))
            tests.call("""(origin) => Promise.all(['a', 'b'].map((folder) =>
                caches.open('boltomozg-2.6.0.0-' + folder).then((cache) =>
                    cache.put(origin + folder + '/index.html', new Response('old')))))
                .then(() => true)""", server.url())
            page_a = self.visit(server, "a/index.html")
            page_a.close()
            [kept_a] = [name for name in tests.evaluate(self.CACHES) if "/a/ " in name]
            self.assertEqual(sorted(n for n in tests.evaluate(self.CACHES) if "/a/ " not in n),
                             ["boltomozg-2.6.0.0-b"])
            # The copy in b/ gets a new release; its worker takes over there.
            page_b = self.visit(server, "b/index.html")
            shutil.copytree(self.next_release, b, dirs_exist_ok=True)
            self.visit(server, "b/index.html", page_b)
            self.assertEqual(page_b.evaluate("installed"), "installed")
            page_b.close()
            self.settle(server, "/b/")
            caches = tests.evaluate(self.CACHES)
            self.assertIn(kept_a, caches)
            [kept_b] = [name for name in caches if "/b/ " in name]
            self.assertIn(" 9.9.9-", kept_b)
            self.assertEqual(len(caches), 2, caches)
            tests.close()
        # Both copies play with the server gone.
        for folder in ("a/", "b/"):
            with self.subTest(offline=folder):
                page = self.browser.new_page()
                self.assertTrue(self.plays_offline(page, server.url(folder)), folder)
                page.close()

    def test_a_new_release_on_the_next_opening(self):
        site = self.site("next-opening")
        with browser.WebServer({"/next-opening/": site, "/tests/": HERE}) as server:
            old = self.visit(server, "next-opening/index.html")
            [first] = old.evaluate(self.CACHES)
            self.assertIn("/next-opening/ ", first)
            shutil.copytree(self.next_release, site, dirs_exist_ok=True)
            # The next start finds the release and installs it; the open
            # page keeps the release that it started with.
            self.visit(server, "next-opening/index.html", old)
            self.assertEqual(old.evaluate("installed"), "installed")
            self.assertEqual(old.evaluate(self.MARK), "")
            old.close()
            # Opened again, it is the new release, and the old cache is gone.
            self.settle(server, "/next-opening/")
            page = self.visit(server, "next-opening/index.html")
            self.assertEqual(page.evaluate(self.MARK), "next")
            [second] = page.evaluate(self.CACHES)
            self.assertNotEqual(first, second)
            self.assertIn(" 9.9.9-", second)
            page.close()

    def test_a_new_release_when_the_user_starts_again(self):
        site = self.site("start-again")
        with browser.WebServer({"/start-again/": site}) as server:
            page = self.visit(server, "start-again/index.html")
            shutil.copytree(self.next_release, site, dirs_exist_ok=True)
            self.visit(server, "start-again/index.html", page)
            self.assertEqual(page.evaluate("installed"), "installed")
            for key in ("{No}", "{Abort}", "Enter"):
                page.key(self.letters(key))
                pagedialog.next_box(page)
            self.assertEqual(page.evaluate(self.MARK), "")
            # The end of the conversation: "Start again" starts the new release.
            page.key("Enter")
            self.browser.wait_event("Page.domContentEventFired", page.session)
            self.check_entry(pagedialog.next_box(page), "B01", "the new release")
            self.assertEqual(page.evaluate(self.MARK), "next")
            page.close()

    # Each a file that an upload has not replaced yet: the rest is the new release.
    STALE = ["page.js", "boltomozg.wasm"]

    def test_a_release_is_installed_only_whole(self):
        for stale in self.STALE:
            with self.subTest(stale=stale):
                name = "upload-" + stale.replace(".", "-")
                site, path = self.site(name), name + "/index.html"
                with browser.WebServer({f"/{name}/": site, "/tests/": HERE}) as server:
                    page = self.visit(server, path)
                    [first] = page.evaluate(self.CACHES)
                    for file in os.listdir(self.next_release):
                        if file != stale:
                            shutil.copy(os.path.join(self.next_release, file), site)
                    self.visit(server, path, page)
                    self.assertEqual(page.evaluate("installed"), "failed", stale)
                    self.assertEqual(page.evaluate(self.CACHES), [first])
                    # The upload done, the next start installs the release.
                    shutil.copy(os.path.join(self.next_release, stale), site)
                    self.visit(server, path, page)
                    self.assertEqual(page.evaluate("installed"), "installed", stale)
                    page.close()
                    self.settle(server, f"/{name}/")
                    page = self.visit(server, path)
                    self.assertEqual(page.evaluate(self.MARK), "next", stale)
                    page.close()

    def test_a_page_at_the_root_steps_aside_for_another_site(self):
        root = self.site("root")
        with browser.WebServer({"/": root}) as server:
            page = self.visit(server)
            # Another site at the same address, with no worker of the page's.
            shutil.rmtree(root)
            os.mkdir(root)
            with open(os.path.join(root, "index.html"), "w", encoding="utf-8") as f:
                f.write("<!DOCTYPE html><title>Another site</title><p>Hello")
            # The worker answers once more, finds its script gone, and goes;
            # the page is loaded again from the server.
            page.navigate(server.url())
            self.browser.wait_event("Page.domContentEventFired", page.session)
            self.assertEqual(page.evaluate("document.title"), "Another site")
            self.assertEqual(page.evaluate(
                "navigator.serviceWorker.getRegistrations().then((r) => r.length)"), 0)
            self.assertEqual(page.evaluate(self.CACHES), [])
            page.close()

    # What the worker's own address comes to answer, and whether the worker
    # steps aside for it: for its script gone there, not for a redirect to a
    # page elsewhere that is missing (on the same host, where a redirect
    # followed would find that page's 404).
    ANSWERS = (("gone-404", (404, {}), True),
               ("gone-410", (410, {}), True),
               ("found-302", (302, {"Location": "/elsewhere/worker.js"}), False),
               ("moved-301", (301, {"Location": "/elsewhere/"}), False))
    # Whether the folder `scope` has a worker registered, and its caches' names.
    KEPT = """(scope) => navigator.serviceWorker.getRegistration(scope).then((r) =>
        caches.keys().then((names) => [Boolean(r), names.filter((n) => n.includes(scope))]))"""

    def checked_in_the_worker(self, script):
        """The running worker of the script at `script` asked in its own
        context whether its script is gone, as a page asks it when the check
        for a new release fails (worker.js, stepAsideIfGone), and its answer
        awaited there."""
        [target] = [t["targetId"] for t in self.browser.send("Target.getTargets")["targetInfos"]
                    if t["type"] == "service_worker" and t["url"] == script]
        session = self.browser.send("Target.attachToTarget",
                                    {"targetId": target, "flatten": True})["sessionId"]
        try:
            result = self.browser.send("Runtime.evaluate", {
                "expression": "stepAsideIfGone().then(() => true)", "awaitPromise": True,
                "returnByValue": True}, session=session)
        finally:
            self.browser.send("Target.detachFromTarget", {"sessionId": session})
        self.assertNotIn("exceptionDetails", result, script)

    def test_only_its_own_address_gone_makes_the_worker_step_aside(self):
        answers = {}
        roots = {f"/{name}/": self.site(name) for name, _, _ in self.ANSWERS}
        with browser.WebServer(dict(roots, **{"/tests/": HERE}), answers=answers) as server:
            tests = self.browser.new_page()
            tests.navigate(server.url("tests/dialog.html"))
            for name, answer, gone in self.ANSWERS:
                with self.subTest(answer=name):
                    scope = server.url(name + "/")
                    # The page closed once its worker is active, so that no
                    # page of the folder registers the worker again.
                    self.visit(server, name + "/index.html").close()
                    [cache] = tests.call(self.KEPT, scope)[1]
                    answers[f"/{name}/worker.js"] = answer
                    self.checked_in_the_worker(scope + "worker.js")
                    self.assertEqual(tests.call(self.KEPT, scope),
                                     [False, []] if gone else [True, [cache]], name)
            tests.close()


# The language and the direction of what the page says, its button and its
# link to the About box.
SPOKEN = """['status', 'again', 'about'].map((id) => document.getElementById(id))
    .flatMap((element) => [element.lang, element.dir])"""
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


class LoadFailures(PageTest):
    """Every way of not getting the program ends in a message, not
    "Loading…" for ever: from a server, that the files are incomplete, and
    the button to try again; opened from disk, how to serve the folder, and
    nothing to press."""

    @classmethod
    def serve(cls):
        cls.work = tempfile.mkdtemp(prefix="boltomozg-load-")
        cls.folder = os.path.join(cls.work, "page")
        install_page(cls.folder)
        cls.broken = {}
        for missing in ("boltomozg.wasm", "boltomozg.js"):
            copy = cls.broken[missing] = os.path.join(cls.work, "without-" + missing)
            shutil.copytree(cls.folder, copy)
            os.remove(os.path.join(copy, missing))
        return browser.WebServer({"/": cls.folder, "/tests/": HERE})

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.work)

    def test_the_message_for_each_failure(self):
        roots = {"/dropped/": self.folder, "/no-wasm/": self.broken["boltomozg.wasm"],
                 "/no-js/": self.broken["boltomozg.js"]}
        unloaded = unloaded_said(self.words)
        with browser.WebServer(roots, drop={"/dropped/boltomozg.wasm"}) as server:
            for case, url, said in (
                    ("opened from disk", "file://" + os.path.join(self.folder, "index.html"),
                     from_disk_said(self.words)),
                    ("a dropped request", server.url("dropped/index.html"), unloaded),
                    ("no .wasm on the server", server.url("no-wasm/index.html"), unloaded),
                    ("no boltomozg.js on the server", server.url("no-js/index.html"), unloaded)):
                with self.subTest(case=case):
                    self.assertEqual(said_on(self.page, url, self.words), said, case)

    def test_a_sandboxed_frame(self):
        # The frame has no origin of its own, and its own process: a target
        # of its own, attached as it comes.
        self.page.send("Target.setAutoAttach", {"autoAttach": True, "waitForDebuggerOnStart": False,
                                                "flatten": True})
        self.page.navigate(self.server.url("tests/sandboxed.html"))
        self.page.browser.wait_event("Page.loadEventFired", self.page.session)
        frame = self.page.browser.wait_event("Target.attachedToTarget", self.page.session)
        self.assertEqual(frame["targetInfo"]["type"], "iframe")
        said = self.browser.send("Runtime.evaluate", {
            "expression": f"({SAID})({json.dumps(self.words.text('loading'))})",
            "awaitPromise": True, "returnByValue": True}, session=frame["sessionId"])
        self.assertEqual(said["result"].get("value"), unloaded_said(self.words))


class Judged(PageTest):
    """axe-core's verdict on the page, Russian as its users see it, in the
    light and the dark scheme: each button set's box, the About box, and the
    end of a run. No violation of any of its rules."""

    language = "ru"
    # What is judged, and the keys that lead there from the page's address.
    PLACES = [("YesNo", "", []), ("AbortRetryIgnore", "", ["{No}"]), ("OK", "", ["Enter"]),
              ("OKCancel", "", ["Enter", "Enter"]), ("About", "?/help", []),
              ("the end", "", ["{No}", "{Ignore}", "Enter"])]
    RUN = """axe.run(document, { resultTypes: ['violations'] }).then((r) => r.violations.map(
        (v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.html) })))"""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        with open(OPTIONS.axe, encoding="utf-8") as f:
            cls.axe = f.read()

    def test_no_violations(self):
        # Only Chromium's protocol sets the scheme that the page sees.
        for scheme in ("light", "dark") if OPTIONS.engine == "chromium" else ("light",):
            if OPTIONS.engine == "chromium":
                self.page.send("Emulation.setEmulatedMedia", {
                    "features": [{"name": "prefers-color-scheme", "value": scheme}]})
            for place, query, keys in self.PLACES:
                with self.subTest(scheme=scheme, place=place):
                    self.open("index.html" + query)
                    for key in keys:
                        pagedialog.next_box(self.page)
                        self.page.key(self.letters(key))
                    box = pagedialog.next_box(self.page)
                    self.assertEqual(box is None, place == "the end", place)
                    self.page.run(self.axe)
                    self.assertEqual(self.page.evaluate(self.RUN), [], place)


class Languages(PageTest):
    """Every table's words on the page, each in a browser of its own that
    prefers its language: the four button sets' labels and letter keys
    (answered by those letters), the icon words, the close control's name,
    the buttons in the language's direction; and the page's own texts at
    the end of a conversation, after the About box, where the program
    cannot be loaded, and opened from disk."""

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
            with self.subTest(language=tag):
                self.words = WORDS[tag]
                self.browser = engines.launch(
                    OPTIONS.engine, language=self.words.browser_language(OPTIONS.engine))
                try:
                    self.page = self.browser.new_page()
                    self.check_language()
                finally:
                    self.browser.close()

    def check_language(self):
        tag = self.words.tag
        self.open()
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
            self.assertEqual(self.page.evaluate(TheEnd.END), [
                self.words.text(said), self.words.text(again), True, self.words.text("about"),
                True], f"{tag}: after {way}")
            self.assertEqual(self.page.evaluate(SPOKEN), [tag, self.words.direction] * 3)
        self.assertEqual(said_on(self.page, self.server.url("no-wasm/index.html"), self.words),
                         unloaded_said(self.words), tag)
        self.assertEqual(said_on(self.page, "file://" + os.path.join(self.folder, "index.html"),
                                 self.words), from_disk_said(self.words), tag)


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
        cls.server = browser.WebServer({"/": OPTIONS.site, "/tests/": HERE})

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
        return sorted(tag for tag, words in WORDS.items() if words.direction == "rtl")


class Choice(unittest.TestCase):
    """The language that the page chooses for a browser's list of preferred
    languages (tests/languages.tsv): the first that a table answers to, as
    the Linux boxes choose it, English where none does."""

    @classmethod
    def setUpClass(cls):
        cls.server = browser.WebServer({"/": OPTIONS.site, "/tests/": HERE})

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
                    page.run("boltomozg.showDialog('', '', 0, [6, 7], 0)")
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
    # What the Russian table loses: each by its keys in the page's table.
    LOST = [("buttons", "7"), ("icons", "question"), ("close",), ("texts", "about"), ("names",),
            ("direction",)]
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
        russian["buttons"]["2"] = russian["buttons"]["2"].replace("&", "")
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


class JudgedRightToLeft(Judged):
    """The same verdict on the page in the first language of the tables
    that is written from right to left."""

    @classmethod
    def setUpClass(cls):
        tags = RightToLeft.tags()
        if not tags:
            raise unittest.SkipTest("no table is written from right to left")
        cls.language = tags[0]
        super().setUpClass()


class Hosted(PageTest):
    """The page as `make run-web` hosts it (tools/serve-page): its files
    alone, installed into a folder of their own and served from there by
    Python's http.server, nothing of the build folder beside them; it holds
    a whole conversation. A host that sends the page's own policy as a
    header keeps it whole; one that sends a stricter policy has it say that
    the program could not be loaded."""

    @classmethod
    def serve(cls):
        cls.work = tempfile.mkdtemp(prefix="boltomozg-site-")
        cls.folder = os.path.join(cls.work, "page")
        try:
            return ServedPage(OPTIONS.site, cls.folder)
        except BaseException:
            shutil.rmtree(cls.work)
            raise

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.work)

    def test_installed_page_holds_the_longest_conversation(self):
        self.assertEqual(sorted(os.listdir(self.folder)), sorted(PAGE_FILES))
        for name, status in (("index.html", 200), ("worker.js", 200), ("CMakeCache.txt", 404),
                             ("cmake_install.cmake", 404), ("dialog.js", 404)):
            with self.subTest(file=name):
                direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))
                try:
                    with direct.open(self.server.url(name)) as response:
                        got = response.status
                except urllib.error.HTTPError as error:
                    got = error.code
                self.assertEqual(got, status, name)
        self.open()
        for step, (name, button) in enumerate(ct.longest(self.table), 1):
            self.check_entry(pagedialog.next_box(self.page), name, f"box {step}")
            if step == 1:
                # The page's security policy holds: a script written into it does not run.
                self.assertFalse(self.page.call("""() => {
                    const inline = document.createElement('script');
                    inline.textContent = 'window.ranInline = true';
                    document.head.append(inline);
                    return window.ranInline === true;
                }"""), "an inline script ran")
            self.answer(self.table[name], button)
        self.check_end("the longest conversation")

    # What the page's own style gives a box, which the browser's alone does not.
    STYLED = """(() => {
        const box = document.querySelector('dialog[open]');
        return [getComputedStyle(box).borderTopLeftRadius,
                getComputedStyle(box.querySelector('.titlebar')).display];
    })()"""

    def test_a_host_that_sends_the_page_s_policy(self):
        # A host may send the page's policy as a header: the page still has
        # its style, which the policy names, and its program.
        self.open()
        self.check_entry(pagedialog.next_box(self.page), "B01", "first box")
        self.assertEqual(self.page.evaluate(self.STYLED), ["8px", "flex"])
        policy = self.page.evaluate(
            "document.querySelector('meta[http-equiv=Content-Security-Policy]').content")
        with browser.WebServer({"/": self.folder},
                               headers={"Content-Security-Policy": policy}) as server:
            self.page.navigate(server.url("index.html"))
            self.check_entry(pagedialog.next_box(self.page), "B01", "under the header")
            self.assertEqual(self.page.evaluate(self.STYLED), ["8px", "flex"])

    # Policies stricter than the page's: its own files only, and the
    # program's compiling allowed too; neither allows the script that the
    # page holds, which starts the program's download (download.js).
    STRICTER = ("default-src 'self'", "script-src 'self' 'wasm-unsafe-eval'")

    def test_a_host_with_a_stricter_policy_says_the_program_is_not_loaded(self):
        for policy in self.STRICTER:
            with self.subTest(policy=policy), browser.WebServer(
                    {"/": self.folder}, headers={"Content-Security-Policy": policy}) as server:
                self.assertEqual(said_on(self.page, server.url("index.html"), self.words),
                                 unloaded_said(self.words), policy)


class ServedPage:
    """tools/serve-page: the page of the build folder BUILD installed into
    FOLDER and served on 127.0.0.1 and a port of the server's choosing;
    listening once constructed (the server says so when it is)."""

    def __init__(self, build, folder):
        self.process = subprocess.Popen(
            [os.path.join(HERE, "..", "..", "tools", "serve-page"), build, folder, "0"],
            env=dict(os.environ, CMAKE=OPTIONS.cmake),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        lines = queue.Queue()
        threading.Thread(target=lambda: lines.put(self.process.stdout.readline()),
                         daemon=True).start()
        try:
            line = lines.get(timeout=browser.DEADLINE).decode()
            self.port = int(re.search(r" port (\d+) ", line).group(1))
        except (queue.Empty, AttributeError):
            self.close()
            raise RuntimeError("tools/serve-page did not say that it listens") from None

    def url(self, path=""):
        return f"http://127.0.0.1:{self.port}/{path}"

    def close(self):
        self.process.kill()
        self.process.wait()
        self.process.stdout.close()


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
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
    OPTIONS, rest = parser.parse_known_args()
    WORDS.update(load_words(OPTIONS.words))
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
