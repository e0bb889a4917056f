#!/usr/bin/python3
"""The program in the browser: the built page (build/web) served on
127.0.0.1, in Debian's headless Chromium, answered with real key presses,
clicks and touches. Each box is read back from the page as a screen reader
finds it (role, the caption and text that aria-labelledby and
aria-describedby name, the icon, the buttons in order) and compared with the
table of boxes, tests/conversation.tsv.

    test_page.py --site build/web --table tests/conversation.tsv --keys tests/keys.tsv
                 [TestCase...]
"""

import argparse
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

import browser
import conversation_table as ct
import key_table
import pagedialog

OPTIONS = None  # set from the command line in main()
HERE = os.path.dirname(os.path.abspath(__file__))

ICONS = {0x10: "stop", 0x20: "question", 0x30: "exclamation", 0x40: "information"}
# The buttons' labels and their letter keys, in each language of the page, as
# the table of words has them (src/words).
LABELS = {
    "en": {"OK": "OK", "Cancel": "Cancel", "Abort": "Abort", "Retry": "Retry",
           "Ignore": "Ignore", "Yes": "Yes", "No": "No"},
    "ru": {"OK": "ОК", "Cancel": "Отмена", "Abort": "Отменить", "Retry": "Повтор",
           "Ignore": "Пропустить", "Yes": "Да", "No": "Нет"},
}
MNEMONICS = {
    "en": {"OK": "O", "Cancel": "C", "Abort": "A", "Retry": "R", "Ignore": "I", "Yes": "Y",
           "No": "N"},
    "ru": {"OK": "О", "Cancel": "т", "Abort": "О", "Retry": "в", "Ignore": "П", "Yes": "Д",
           "No": "Н"},
}
CLOSE_NAMES = {"en": "Close", "ru": "Закрыть"}
LANGUAGES = {"en": "en-US", "ru": "ru-RU"}
# What Esc and the close control give on each button set; None: nothing.
ESCAPE = {("OK",): "OK", ("OK", "Cancel"): "Cancel"}

ABOUT_CAPTION = "О программе"


class PageTest(unittest.TestCase):
    """A browser in the language of the class and a server for the page."""

    language = "en"

    @classmethod
    def setUpClass(cls):
        cls.table = ct.load(OPTIONS.table)
        cls.server = cls.serve()
        try:
            cls.browser = browser.Chromium(language=LANGUAGES[cls.language])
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
        """The dialog as the table has it, with the page's rules."""
        msg = f"{where}: {box}"
        self.assertIsNotNone(box, where + ": the run ended instead of showing a box")
        self.assertEqual((box["tag"], box["role"], box["modal"]), ("dialog", "alertdialog", True),
                         msg)
        self.assertEqual(box["caption"], caption, msg + ": caption")
        self.assertEqual(box["text"], text, msg + ": text")
        self.assertEqual(box["textElements"], 0, msg + ": the text holds elements")
        self.assertEqual(box["icon"], ICONS.get(style & 0xF0), msg + ": icon")
        if box["icon"]:
            self.assertTrue(box["iconName"], msg + ": the icon has no accessible name")
        labels, mnemonics = LABELS[self.language], MNEMONICS[self.language]
        self.assertEqual([b["label"] for b in box["buttons"]], [labels[b] for b in buttons],
                         msg + ": buttons")
        self.assertEqual([b["mnemonic"] for b in box["buttons"]],
                         [mnemonics[b] for b in buttons], msg + ": mnemonics")
        self.assertFalse(any(b["disabled"] for b in box["buttons"]), msg)
        self.assertEqual(box["focused"], 0, msg + ": the first button is not focused")
        self.assertEqual(box["close"], [{"name": CLOSE_NAMES[self.language],
                                         "disabled": buttons not in ESCAPE}],
                         msg + ": close control")

    def check_entry(self, box, name, where):
        entry = self.table[name]
        self.check_box(box, ct.PROGRAM_NAME, entry.text, entry.style, entry.buttons,
                       f"{where} ({name})")

    def answer(self, entry, button):
        """The first button by Enter, the others by their mnemonic letter."""
        if button == entry.buttons[0]:
            self.page.key("Enter")
        else:
            self.page.key(MNEMONICS[self.language][button].lower())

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
    CASES = [
        ("OK", "Enter", "OK"), ("OK", "Space", "OK"), ("OK", "Tab Enter", "OK"),
        ("OK", "o", "OK"), ("OK", "Alt+o", "OK"), ("OK", "Shift+O", "OK"),
        ("OK", "Escape", "OK"), ("OK", "close", "OK"), ("OK", "click:OK", "OK"),
        ("OK", "tap:OK", "OK"), ("OK", "x", None),
        ("OKCancel", "Enter", "OK"), ("OKCancel", "Space", "OK"),
        ("OKCancel", "Tab Enter", "Cancel"), ("OKCancel", "Tab Space", "Cancel"),
        ("OKCancel", "Shift+Tab Enter", "Cancel"), ("OKCancel", "Tab Tab Enter", "OK"),
        ("OKCancel", "o", "OK"), ("OKCancel", "c", "Cancel"), ("OKCancel", "Alt+c", "Cancel"),
        ("OKCancel", "Escape", "Cancel"), ("OKCancel", "close", "Cancel"),
        ("OKCancel", "click:Cancel", "Cancel"), ("OKCancel", "tap:Cancel", "Cancel"),
        ("YesNo", "Enter", "Yes"), ("YesNo", "Space", "Yes"), ("YesNo", "Tab Enter", "No"),
        ("YesNo", "Tab Tab Enter", "Yes"), ("YesNo", "Shift+Tab Space", "No"),
        ("YesNo", "y", "Yes"), ("YesNo", "n", "No"), ("YesNo", "Alt+n", "No"),
        ("YesNo", "Shift+N", "No"), ("YesNo", "Escape", None),
        ("YesNo", "Escape Escape Escape", None), ("YesNo", "close", None),
        ("YesNo", "Escape Tab Enter", "No"), ("YesNo", "click:No", "No"),
        ("YesNo", "tap:No", "No"), ("YesNo", "x", None), ("YesNo", "hold:Enter", "Yes"),
        ("AbortRetryIgnore", "Enter", "Abort"), ("AbortRetryIgnore", "Space", "Abort"),
        ("AbortRetryIgnore", "Tab Enter", "Retry"),
        ("AbortRetryIgnore", "Tab Tab Enter", "Ignore"),
        ("AbortRetryIgnore", "Tab Tab Tab Space", "Abort"),
        ("AbortRetryIgnore", "Shift+Tab Enter", "Ignore"),
        ("AbortRetryIgnore", "a", "Abort"), ("AbortRetryIgnore", "r", "Retry"),
        ("AbortRetryIgnore", "i", "Ignore"), ("AbortRetryIgnore", "Alt+i", "Ignore"),
        ("AbortRetryIgnore", "Escape", None), ("AbortRetryIgnore", "close", None),
        ("AbortRetryIgnore", "Escape Escape r", "Retry"),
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
            do("dialog[open] button", LABELS[self.language][button])
            return
        for key in action.split():
            modifiers = 0
            while "+" in key[1:]:
                modifier, key = key.split("+", 1)
                modifiers |= {"Alt": browser.ALT, "Shift": browser.SHIFT}[modifier]
            self.page.key(key, modifiers)

    def test_keys_on_every_button_set(self):
        # The key table's rows in the page's language, then the page's own.
        def typed(key):
            return "Escape" if key == "Esc" else key if key == key.lower() else "Shift+" + key
        rows = [(button_set, typed(key), pressed)
                for button_set, language, key, pressed in key_table.load(OPTIONS.keys)
                if language == self.language]
        for button_set, action, pressed in rows + self.CASES:
            with self.subTest(buttons=button_set, action=action):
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
        ("OK", "Alt+о", "OK"), ("OKCancel", "Alt+т", "Cancel"), ("OKCancel", "Alt+c", "Cancel"),
        ("YesNo", "Alt+н", "No"), ("YesNo", "close", None), ("YesNo", "Tab Enter", "No"),
        ("YesNo", "click:No", "No"), ("AbortRetryIgnore", "Alt+п", "Ignore"),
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
        icon = self.page.evaluate("""fetch(document.querySelector('link[rel=icon]').href)
            .then((r) => [r.status, r.headers.get('Content-Type')])""")
        self.assertEqual(icon, [200, "image/png"])
        for key in ("n", "a", "Enter"):
            self.page.key(key)
        self.check_end("a short conversation")

        origin = self.server.url()
        requests = [e["params"]["request"]["url"] for e in self.browser.events
                    if e["method"] == "Network.requestWillBeSent"]
        self.assertEqual({url[len(origin):] for url in requests if url.startswith(origin)},
                         {"boltomozg.js", "boltomozg.png", "boltomozg.wasm", "dialog.js",
                          "index.html", "page.css", "page.js"})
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

    def test_the_box_fits_from_a_phone_to_a_desktop(self):
        fits = """(() => {
            const d = document.querySelector('dialog[open]').getBoundingClientRect();
            const inside = [...document.querySelectorAll('dialog[open] button')].every((b) => {
                const r = b.getBoundingClientRect();
                return r.left >= d.left && r.right <= d.right && r.top >= d.top &&
                       r.bottom <= d.bottom && r.width > 0;
            });
            return [d.left >= 0, d.right <= innerWidth, d.top >= 0, d.bottom <= innerHeight,
                    inside, document.documentElement.scrollWidth <= innerWidth];
        })()"""
        for width, height in ((320, 568), (390, 844), (768, 1024), (1920, 1080)):
            with self.subTest(width=width):
                self.page.send("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": 1,
                    "mobile": width < 600})
                # The longest text and the widest button set of the conversation.
                self.open()
                for name, button in (("B01", "Yes"), ("B05", "OK"), ("B06", "Cancel"),
                                     ("B07", "Yes")):
                    self.check_entry(pagedialog.next_box(self.page), name, "on the way")
                    self.answer(self.table[name], button)
                self.check_entry(pagedialog.next_box(self.page), "B16", f"{width} px")
                self.assertEqual(self.page.evaluate(fits), [True] * 6, f"{width} px")
        self.page.send("Emulation.clearDeviceMetricsOverride")

    def test_the_end_and_starting_again(self):
        self.open("index.html?/help")
        pagedialog.next_box(self.page)
        self.page.key("Enter")
        self.check_end("About")
        end = self.page.evaluate("""(() => {
            const again = document.getElementById('again');
            return [document.getElementById('status').textContent, again.textContent,
                    !again.hidden && document.activeElement === again];
        })()""")
        self.assertEqual(end, ["The conversation is over.", "Start again", True])
        self.page.key("Enter")
        self.page.browser.wait_event("Page.domContentEventFired", self.page.session)
        self.assertEqual(pagedialog.next_box(self.page)["caption"], ABOUT_CAPTION)
        self.assertIsNone(pagedialog.exit_code(self.page))


class Hosted(PageTest):
    """The page as it is hosted: installed into a folder of its own and
    served from there by Python's http.server, it holds a whole
    conversation."""

    @classmethod
    def serve(cls):
        cls.folder = tempfile.mkdtemp(prefix="boltomozg-site-")
        try:
            subprocess.run([OPTIONS.cmake, "--install", OPTIONS.site, "--component", "page",
                            "--prefix", cls.folder], check=True, stdout=subprocess.DEVNULL)
            return HttpServer(cls.folder)
        except BaseException:
            shutil.rmtree(cls.folder)
            raise

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.folder)

    def test_installed_page_holds_the_longest_conversation(self):
        self.assertEqual(sorted(os.listdir(self.folder)),
                         ["boltomozg.js", "boltomozg.png", "boltomozg.wasm", "dialog.js",
                          "index.html", "page.css", "page.js"])
        self.open()
        for step, (name, button) in enumerate(ct.longest(self.table), 1):
            self.check_entry(pagedialog.next_box(self.page), name, f"box {step}")
            self.answer(self.table[name], button)
        self.check_end("the longest conversation")


class HttpServer:
    """python3 -m http.server on 127.0.0.1 and a port of its choosing,
    serving FOLDER; listening once constructed (it says so when it is)."""

    def __init__(self, folder):
        self.process = subprocess.Popen(
            [sys.executable, "-u", "-m", "http.server", "--bind", "127.0.0.1",
             "--directory", folder, "0"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        lines = queue.Queue()
        threading.Thread(target=lambda: lines.put(self.process.stdout.readline()),
                         daemon=True).start()
        try:
            line = lines.get(timeout=browser.DEADLINE).decode()
            self.port = int(re.search(r" port (\d+) ", line).group(1))
        except (queue.Empty, AttributeError):
            self.close()
            raise RuntimeError("http.server did not say that it listens") from None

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
    parser.add_argument("--cmake", default="cmake", help="CMake, to install the page")
    OPTIONS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
