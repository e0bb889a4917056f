#!/usr/bin/python3
"""The Linux program in a real pseudo-terminal, in every language of the
tables (src/words, read by words.py itself) and in the charsets of their
locales: the language that each user's settings choose (tests/languages.tsv),
the words and letter keys of every language, English where the terminal's
charset cannot write a language's words, the keys read in each charset,
multibyte ones included, and the boxes wrapped by the columns that their
words take.

    terminal_languages_test.py PROGRAM WORDS_FOLDER"""
import codecs
import os
import sys
import unittest

import pyte

import conversation_table as ct
import locales
import wordtables
from terminalscreen import (CAPTION, HERE, TABLE, Terminal, english, hint, languages, prompt,
                            take_arguments, transliterated, width)

USERS = os.path.join(HERE, "..", "languages.tsv")
# The East Asian locales' multibyte charsets, for the terminal of a Russian
# user (LANG ru_RU.UTF-8) whose LC_CTYPE is one of them.
MULTIBYTE = ["ja_JP.EUC-JP", "ko_KR.EUC-KR", "zh_CN.GB18030", "zh_CN.GBK", "zh_CN.GB2312",
             "zh_TW.BIG5", "zh_HK.BIG5-HKSCS"]
# The Russian locale by each name that finds it, in each of its charsets.
RUSSIAN = [{"LANG": "ru_RU.KOI8-R"}, {"LANG": "ru_RU.koi8r"}, {"LANG": "ru_RU.CP1251"},
           {"LANG": "ru_RU.UTF-8", "LC_CTYPE": "ru_RU.CP1251"}, {"LANG": "ru_RU"},
           {"LC_ALL": "ru_RU.ISO-8859-5"}, {"LANG": "ru_RU.utf8"}]
# The language of the locale of messages as gettext reads it, for a user
# whose terminal speaks UTF-8 (LC_CTYPE names no language): the locale's
# name, glibc's alias of one too, LANGUAGE's list where the locale is not C.
# A locale that the system lacks, in any category, leaves the C locale: its
# English, LANGUAGE or not ("ru" names no locale).
MESSAGES = [
    ({"LANG": "ru_RU.UTF-8"}, "ru"),
    ({"LANG": "ru", "LC_CTYPE": "C.UTF-8"}, "en"),
    ({"LANG": "ru_UA.UTF-8@euro", "LC_CTYPE": "C.UTF-8"}, "ru"),
    ({"LANG": "C.UTF-8", "LC_MESSAGES": "ru_RU.UTF-8"}, "ru"),
    ({"LC_ALL": "C.UTF-8", "LC_MESSAGES": "ru_RU.UTF-8"}, "en"),
    ({"LC_ALL": "", "LC_MESSAGES": "ru_RU.UTF-8"}, "ru"),
    ({"LANG": "ru_RU.UTF-8", "LC_MESSAGES": "C"}, "en"),
    ({"LANG": "ru_RU.UTF-8", "LC_MESSAGES": "POSIX"}, "en"),
    ({"LANG": "C.UTF-8", "LC_CTYPE": "ru_RU.UTF-8"}, "en"),
    ({"LANG": "rue_UA.UTF-8", "LC_CTYPE": "C.UTF-8"}, "en"),
    ({"LANG": "de_XX.UTF-8", "LC_CTYPE": "C.UTF-8"}, "en"),
    ({"LANG": "xx_YY.UTF-8", "LANGUAGE": "de", "LC_CTYPE": "C.UTF-8"}, "en"),
    ({"LANG": "de_DE.UTF-8", "LC_TIME": "xx_YY.UTF-8"}, "en"),
    ({"LANG": "german", "LC_CTYPE": "C.UTF-8"}, "de"),
    ({"LANG": "C.UTF-8", "LC_MESSAGES": "russian"}, "ru"),
    ({"LANG": "en_US.UTF-8", "LANGUAGE": "german"}, "de"),
    ({"LANG": "de_DE.UTF-8", "LANGUAGE": "C:de"}, "en"),
    ({"LANG": "de_DE.UTF-8", "LANGUAGE": "xx"}, "en"),
]
# A way through the conversation that shows every button set: Yes/No and
# Abort/Retry/Ignore by turns (Retry goes back), then OK, then OK/Cancel.
WALK = [("B01", "No"), ("B02", "Retry")] * 3 + [("B01", "Yes"), ("B05", "OK"), ("B06", "Cancel")]
# The keys of the walk's steps by turns: the button's own letter as the
# label has it and in upper case, its English letter in both cases, its number.
KINDS = ("own", "own upper", "English", "English upper", "number")


def charset_locales():
    """A locale of each charset of glibc's list of locales, by the charset:
    the first that the list has in it."""
    found = {}
    for name, charmap in locales.supported().items():
        found.setdefault(charmap, name)
    return found


def named_locales(env):
    """The locales that a user's settings name, where glibc's list has
    them (without a modifier that glibc leaves out where it finds no such
    locale): the others are the locales that the system lacks."""
    names = {env.get(v) for v in ("LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG") if env.get(v)}
    names |= {name.partition("@")[0] for name in names}
    return {name for name in names if locales.listed(name)}


def ctype(env):
    """The locale that sets the terminal's charset: LC_ALL, LC_CTYPE or
    LANG, the first set; C where none is."""
    for variable in ("LC_ALL", "LC_CTYPE", "LANG"):
        if env.get(variable):
            return env[variable]
    return "C"


def encoding(locale):
    """Python's codec for the charset of a locale; None where it has none."""
    try:
        return codecs.lookup(locales.charmap(locale)).name
    except LookupError:
        return None


def pressed(entry, language, key):
    """The button that a key presses on a box in a language, by the manual's
    rules: a button's number; a button's own letter; an English letter."""
    if key.isdigit():
        number = int(key)
        return entry.buttons[number - 1] if 1 <= number <= len(entry.buttons) else None
    for letters in (language, english()):
        for button in entry.buttons:
            if key in letters.typed(button, entry.style):
                return button
    return None


def key_for(entry, button, language, kind):
    """The key of a kind that presses `button`; its number where that kind's
    key would press another button, which owns the letter."""
    letters = language if kind.startswith("own") else english()
    letter = letters.letter(button, entry.style)
    key = {"own": letter, "own upper": letter.upper(), "English": letter.lower(),
           "English upper": letter.upper()}.get(kind, "")
    if len(key) != 1 or pressed(entry, language, key) != button:
        key = str(entry.buttons.index(button) + 1)
    return key


class TerminalLanguages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.table = ct.load(TABLE)
        # Every locale that a test sets, as a system with them has them.
        wanted = {ctype(env) for env, _, _ in wordtables.users(USERS)}
        for env, _, _ in wordtables.users(USERS):
            wanted |= named_locales(env)
        for env, _ in MESSAGES:
            wanted |= named_locales(env)
        wanted |= {ctype(env) for env in RUSSIAN}
        wanted |= {"ru_RU.UTF-8", "de_DE", "de_DE.ISO-8859-1", *MULTIBYTE}
        wanted |= set(charset_locales().values())
        for language in languages().values():
            wanted |= {language.locale, *locales.charsets(language.locale)}
        cls.locales = locales.Locales(
            sorted(filter(None, (locales.built(name) for name in wanted))))

    @classmethod
    def tearDownClass(cls):
        cls.locales.close()

    def terminal(self, *args, env=None, **options):
        """A Terminal with the test's locales, closed after the test whatever
        happens; one that lays out text written from right to left (as
        VTE's do) unless `env` says otherwise, so that every table's words
        are shown."""
        t = Terminal(*args, env={**self.locales.env, "VTE_VERSION": "7600", **(env or {})},
                     **options)
        self.addCleanup(t.close)
        return t

    def shown(self, entry, language, locale, columns=80):
        """A box as the terminal of a locale's charset shows it: its caption
        and text in that charset, transliterated where it lacks a letter."""
        codec = encoding(locale)
        if codec == "utf-8":
            return prompt(entry, language, columns)
        charmap = locales.charmap(locale)
        return prompt(entry, language, columns, caption=transliterated(CAPTION, charmap, codec),
                      text=transliterated(entry.text, charmap, codec))

    def spoken(self, language, locale):
        """The words that a box speaks for a user of `language`: its own
        where the charset writes them all, English otherwise."""
        return language if language.written_in(locales.charmap(locale)) else english()

    def walk(self, t, language, locale):
        """Answers the boxes of WALK, each with a key of the next kind: each
        box must look as the language and the charset say, and the key must
        press the button."""
        for number, (name, button) in enumerate(WALK):
            entry = self.table[name]
            t.expect(self.shown(entry, language, locale))
            key = key_for(entry, button, language, KINDS[number % len(KINDS)])
            t.press(key)
            t.expect(f"-> {language.label(button)}\r\n")

    def test_the_language_that_each_user_gets(self):
        # The same settings as every face gets: the first box in that
        # language, in the charset of the user's locale.
        for env, _, tag in wordtables.users(USERS):
            with self.subTest(env=env, tag=tag):
                if tag not in languages():
                    self.skipTest(f"no table for {tag}")
                locale = ctype(env)
                t = self.terminal(env=env, encoding=encoding(locale))
                t.expect(self.shown(self.table["B01"], self.spoken(languages()[tag], locale),
                                    locale))

    def test_the_language_is_the_locale_of_messages(self):
        # The ways to name it; LC_CTYPE, which is the charset's, names none.
        for env, tag in MESSAGES:
            with self.subTest(env=env):
                t = self.terminal(env=env)
                t.expect(prompt(self.table["B01"], languages()[tag]))

    def test_every_language_in_every_charset(self):
        # Each table's locale in every charset that glibc has it in, and in
        # ASCII: the language's words and letters where the charset writes
        # them all, English ones where it does not; the keys typed in the
        # charset. Right-to-left languages too: a terminal mirrors nothing.
        # Then in every other charset of glibc's locales that writes its
        # words (Hebrew in Yiddish's CP1255, whose decoder holds a letter
        # back until it sees whether a point follows).
        others = charset_locales()
        for language in languages().values():
            own = locales.charsets(language.locale) + ["C"]
            charmaps = {locales.normalized(locales.charmap(locale)) for locale in own}
            for locale in own + [locale for charmap, locale in others.items()
                                 if locales.normalized(charmap) not in charmaps
                                 and language.written_in(charmap)]:
                if encoding(locale) is None:
                    continue  # a charset that Python cannot type in (EUC-TW)
                with self.subTest(language=language.tag, LC_CTYPE=locale):
                    t = self.terminal(env={"LANG": language.locale, "LC_CTYPE": locale},
                                      encoding=encoding(locale))
                    self.walk(t, self.spoken(language, locale), locale)

    def test_a_russian_user_in_every_charset(self):
        # Russian by each name of its locale, and under the charsets of the
        # East Asian locales, where a Cyrillic letter takes two bytes: typed
        # in the charset, it presses its button. (Big5 has no Cyrillic: the
        # boxes speak English there.)
        cases = RUSSIAN + [{"LANG": "ru_RU.UTF-8", "LC_CTYPE": locale} for locale in MULTIBYTE]
        for env in cases:
            with self.subTest(env=env):
                locale = ctype(env)
                t = self.terminal(env=env, encoding=encoding(locale))
                self.walk(t, self.spoken(languages()["ru"], locale), locale)

    def test_a_charset_without_russian_letters(self):
        # The C locale's ASCII, a locale that the system lacks (the C locale
        # then, whatever its name says: its charset, and its English, though
        # ASCII writes the German words) and a Latin one: the conversation in
        # Latin letters, the box's words those of the user's language where
        # the charset writes them, and one line that says so.
        cases = [({"LANG": "C"}, "C", "en"),
                 ({"LANG": "ru_RU.UTF-8", "LC_ALL": "POSIX"}, "C", "en"),
                 ({"LANG": "ru_XX.KOI8-R"}, "C", "en"),
                 ({"LANG": "de_XX.UTF-8"}, "C", "en"),
                 ({"LANG": "xx_YY.UTF-8", "LANGUAGE": "de"}, "C", "en"),
                 ({"LANG": "de_DE"}, "de_DE", "de")]
        for env, locale, tag in cases:
            with self.subTest(env=env):
                codeset = locales.charmap(locale)
                t = self.terminal(env=env, encoding=encoding(locale))
                language = self.spoken(languages().get(tag, english()), locale)
                caption = transliterated(CAPTION, codeset, encoding(locale))
                self.assertRegex(caption, r"^[ -~]+$")
                said = t.expect(self.shown(self.table["B01"], language, locale))
                self.assertEqual(said.lstrip("\r\n"),
                                 f"boltomozg: the terminal's charset {codeset} has no Russian "
                                 "letters: the conversation is shown in Latin letters\r\n")
                t.press(language.letter("No", self.table["B01"].style))
                t.expect(f"-> {language.label('No')}\r\n")
                self.assertEqual(t.expect(self.shown(self.table["B02"], language, locale)), "")

    def test_right_to_left_words_only_where_the_terminal_lays_them_out(self):
        # Elsewhere (xterm, the Linux console, tmux or screen in any
        # terminal) Hebrew would be shown reversed and Arabic unjoined: the
        # box speaks English there.
        terminals = (
            ("a terminal that says nothing of itself", {"VTE_VERSION": None}, False),
            ("VTE's", {}, True),
            ("Konsole", {"VTE_VERSION": None, "KONSOLE_VERSION": "230804"}, True),
            ("mlterm", {"VTE_VERSION": None, "MLTERM": "3.9.3"}, True),
            ("tmux in VTE's", {"TMUX": "/tmp/tmux-0/default,1,0"}, False),
            ("screen in Konsole", {"VTE_VERSION": None, "KONSOLE_VERSION": "230804",
                                   "STY": "1.pts-0.host"}, False),
        )
        mirrored = [la for la in languages().values() if la.words["direction"] == "rtl"]
        for language in mirrored:
            for what, env, own in terminals:
                with self.subTest(language=language.tag, terminal=what):
                    t = self.terminal(env={"LANG": language.locale, **env})
                    t.expect(prompt(self.table["B01"], language if own else english()))

    def test_right_to_left_languages_keep_the_programs_order(self):
        # A terminal lays out every line left to right as it comes: the
        # first button stays on the left, as the hint's numbers count them.
        mirrored = [la for la in languages().values() if la.words["direction"] == "rtl"]
        if not mirrored:
            self.skipTest("no table of a right-to-left language")
        for language in mirrored:
            with self.subTest(language=language.tag):
                t = self.terminal(env={"LANG": language.locale})
                box = prompt(self.table["B01"], language)
                t.expect(box)
                buttons = next(line for line in box.split("\r\n") if line.startswith("["))
                self.assertLess(buttons.index(language.label("Yes")),
                                buttons.index(language.label("No")), buttons)

    def test_labels_take_the_columns_that_a_terminal_gives_them(self):
        # Arabic's vowel marks and Sinhala's vowel signs take no column of
        # their own: in a window exactly as wide as the buttons' line and the
        # answer after it, as the terminal emulator library counts them, the
        # answer comes on that line; counted a column too wide, it would go
        # on a line of its own. pyte draws the Arabic screen; it stops
        # drawing a line at a mark of no combining class (Sinhala's ි, the
        # zero-width joiner), which real terminals draw.
        for tag, drawn in (("ar", True), ("si", False)):
            language = languages().get(tag)
            if language is None:
                continue
            with self.subTest(language=tag):
                # The greeting's Yes, then a remark's OK (حسنًا, හරි).
                greeting, entry = self.table["B01"], self.table["B05"]
                last = prompt(entry, language, 10**6).split("\r\n")[-1]
                answer = f"-> {language.label('OK')}"
                columns = width(last) + width(answer)
                t = self.terminal(columns=columns, env={"LANG": language.locale})
                t.expect(prompt(greeting, language, columns))
                t.press("1")
                t.expect(prompt(entry, language, columns))
                t.press("\r")
                self.assertEqual(t.expect(answer + "\r\n"), "", "the answer on a line of its own")
                if drawn:
                    screen = pyte.Screen(columns, 24)
                    pyte.Stream(screen).feed(t.output)
                    self.assertIn(last + answer, screen.display, t.output[-300:])

    def test_words_wrapped_at_40_and_80_columns(self):
        # The longest conversation in every language, the window 40 and 80
        # columns wide by turns: each box is wrapped to the width of the
        # moment it is shown, by the columns that its characters take.
        conversation = ct.longest(self.table)
        for language in languages().values():
            with self.subTest(language=language.tag):
                t = self.terminal(columns=40, env={"LANG": language.locale})
                for number, (name, button) in enumerate(conversation):
                    columns = (40, 80)[number % 2]
                    entry = self.table[name]
                    box = prompt(entry, language, columns)
                    t.expect(box)
                    # The layout expected: no line too wide, the words those
                    # of the box on one line, none broken, and the hint
                    # whole on a line of its own where it is wider than what
                    # is left of the buttons' line.
                    lines = box.split("\r\n")
                    widest = max(lines, key=width)
                    self.assertLessEqual(width(widest), columns, widest)
                    self.assertEqual(box.split(), prompt(entry, language, 10**6).split())
                    keys = hint(entry, language)
                    if width(keys) <= columns:
                        self.assertTrue(any(keys in line for line in lines), box)
                    t.set_size((40, 80)[(number + 1) % 2])
                    t.press("\r" if entry.remark else key_for(entry, button, language, "own"))
                self.assertEqual(t.wait(), 0)


if __name__ == "__main__":
    take_arguments(sys.argv)
    unittest.main()
