#!/usr/bin/python3
"""The page's dialog in the browser, answered with real key presses,
clicks and touches: the covering conversations, each key rule on each
button set on an English and a Russian page, plain text, memory running
out, and the end of a run, with keys held from its last box.

    dialog_test.py --site build/web --table tests/conversation.tsv --keys tests/keys.tsv
                   --words src/words/words.py [--engine firefox|webkit] [TestCase...]

The options, the same for each of the page's test files: pagetest.main.
"""

import re

import browser
import conversation_table as ct
import key_table
import pagedialog
from pagetest import ABOUT_CAPTION, OPTIONS, THE_END, PageTest, main, typed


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
            self.settle()
            self.page.click("dialog[open] button[aria-label]")
            return
        if ":" in action:
            how, button = action.split(":")
            self.settle()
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
            action = self.letters(action, key_table.SETS[button_set])
            with self.subTest(buttons=button_set, action=action):
                if not self.page.types_modified_letters and re.search(r"\+[^\x00-\x7f]", action):
                    self.skipTest("this engine's driver types no non-Latin letter with a modifier")
                self.check_action(button_set, action, pressed)

    def check_action(self, button_set, action, pressed):
        # The first box of the set in the conversation, and the answers
        # that lead there.
        boxes = {"".join(buttons): box for buttons, box in ct.first_boxes(self.table).items()}
        if button_set not in boxes:
            self.skipTest(f"the conversation shows no box of {button_set}")
        name, way = boxes[button_set]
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
                    boltomozg.showDialog(caption, text, 0x41, [1, 2], 2)
                        .then((r) => { window.result = r; });
                }""", caption, text)
                box = pagedialog.next_box(self.page)
                self.check_box(box, caption, text, 0x41, ("OK", "Cancel"), repr(text))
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


class TheEnd(PageTest):
    """The end of a run: what the page says after the About box and after a
    conversation, the button that leads to the conversation, the way to the
    About box, and keys held from the last box that press nothing."""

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
                self.assertEqual(self.page.evaluate(THE_END), [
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
                self.assertTrue(self.page.evaluate(THE_END)[2], "the button lost the focus")
                # A fresh press of the same key does press it.
                self.page.key(keys[-1])
                self.page.browser.wait_event("Page.domContentEventFired", self.page.session)
                self.check_entry(pagedialog.next_box(self.page), "B01", "a fresh press")


if __name__ == "__main__":
    main(__doc__)
