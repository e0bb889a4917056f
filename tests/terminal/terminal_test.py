#!/usr/bin/python3
"""The Linux program in a real pseudo-terminal, answered with real keys: the
boxes' layout and words, the keys that press buttons and those that press
nothing, the terminal's mode through stops and signals, and what the boxes
give where they cannot be shown."""
import contextlib
import fcntl
import os
import pty
import re
import resource
import select
import signal
import subprocess
import sys
import tempfile
import termios
import unicodedata
import unittest

import conversation_table as ct
import locales
from screen import Screen

PROGRAM = os.environ.get("BOLTOMOZG", "build/linux/boltomozg")
TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "conversation.tsv")
RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "res")
# Each manual's page and the heading of its part on the terminal's boxes.
MANUALS = (("boltomozg.6", ".SS Terminal boxes"), ("ru/boltomozg.6", ".SS Окна в терминале"))
TIMEOUT = 20
CAPTION = ct.PROGRAM_NAME
RAW = termios.ICANON | termios.ECHO
CYRILLIC_O = "\u041e"  # looks like the Latin O, is the Russian ОК's letter

# What each button set shows in each language: its labels, left to right,
# and the hint with the keys that press them.
BUTTONS = {
    ("en", 0x0): (["OK"], "(keys: Enter, O/1/Esc)"),
    ("en", 0x1): (["OK", "Cancel"], "(keys: Enter, O/1, C/2/Esc)"),
    ("en", 0x2): (["Abort", "Retry", "Ignore"], "(keys: Enter, A/1, R/2, I/3)"),
    ("en", 0x4): (["Yes", "No"], "(keys: Enter, Y/1, N/2)"),
    ("ru", 0x0): ([f"{CYRILLIC_O}К"], f"(клавиши: Enter, {CYRILLIC_O}/1/Esc)"),
    ("ru", 0x1): ([f"{CYRILLIC_O}К", "Отмена"], f"(клавиши: Enter, {CYRILLIC_O}/1, Т/2/Esc)"),
    ("ru", 0x2): (["Отменить", "Повтор", "Пропустить"], "(клавиши: Enter, О/1, В/2, П/3)"),
    ("ru", 0x4): (["Да", "Нет"], "(клавиши: Enter, Д/1, Н/2)"),
}
ICONS = {
    ("en", 0x10): "(X) Error", ("en", 0x20): "(?) Question",
    ("en", 0x30): "(!) Warning", ("en", 0x40): "(i) Information",
    ("ru", 0x10): "(X) Ошибка", ("ru", 0x20): "(?) Вопрос",
    ("ru", 0x30): "(!) Внимание", ("ru", 0x40): "(i) Сведения",
}
LOCALES = {"en": "C.UTF-8", "ru": "ru_RU.UTF-8"}


def label(button, language):
    """The label of a button that the table names in English."""
    for button_set in (0x0, 0x1, 0x2, 0x4):
        english = BUTTONS[("en", button_set)][0]
        if button in english:
            return BUTTONS[(language, button_set)][0][english.index(button)]
    raise KeyError(button)


def letter(entry, button, language):
    """The letter key of a button of a box, as the hint names it."""
    letters = re.findall(r"(\w)/\d", BUTTONS[(language, entry.style & 0x0F)][1])
    return letters[entry.buttons.index(button)].lower()


def width(text):
    """Columns on a terminal: wide characters take two, combining marks none."""
    return sum(0 if unicodedata.combining(c) else
               2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def wrapped(text, columns):
    """Each line filled with whole words up to `columns`, broken at spaces."""
    lines = []
    for paragraph in text.split("\n"):
        line = ""
        for spaces, word in re.findall(r"( *)([^ ]+)", paragraph):
            if line and width(line + spaces + word) > columns:
                lines.append(line)
                line = word
            else:
                line += spaces + word
        lines.append(line + paragraph[len(paragraph.rstrip(" ")):])
    return "\n".join(lines)


def prompt(entry, language="en", columns=80, caption=CAPTION):
    """A box of the table as the terminal must show it, up to the cursor."""
    labels, hint = BUTTONS[(language, entry.style & 0x0F)]
    buttons = "  ".join([f"[{labels[0]}]"] + labels[1:])
    text = (f"=== {caption} ===\n{ICONS[(language, entry.style & 0xF0)]}\n{entry.text}\n"
            f"{buttons}   {hint} ")
    return "\r\n" + wrapped(text, columns).replace("\n", "\r\n")


def transliterated(text, codeset, encoding):
    """Text as glibc's iconv writes it in a charset without Cyrillic, read
    back: Russian in Latin letters."""
    done = subprocess.run(["iconv", "-f", "UTF-8", "-t", f"{codeset}//TRANSLIT"],
                          input=text.encode(), capture_output=True, env={"LC_ALL": "C"},
                          check=True)
    return done.stdout.decode(encoding)


def no_core_files():
    """Signals that dump core leave no core file behind (a limit of one byte:
    smaller than any core, and no core at all for a core_pattern pipe)."""
    _, hard = resource.getrlimit(resource.RLIMIT_CORE)
    soft = 1 if hard == resource.RLIM_INFINITY or hard >= 1 else 0
    resource.setrlimit(resource.RLIMIT_CORE, (soft, hard))


class Terminal(Screen):
    """The program started on a fresh pseudo-terminal of `columns` (none:
    a terminal that does not know its size), in its own process group under
    this process, as a job control shell starts it; `controlling`: in a
    session of its own whose controlling terminal this is. `typed`: keys
    typed before it starts."""

    def __init__(self, *args, columns=80, env=None, encoding="utf-8", stdout=None,
                 controlling=False, preexec_fn=None, typed=""):
        self.encoding = encoding
        self.master, self.slave = pty.openpty()
        if columns:
            self.set_size(columns)
        # Read before the program starts: once it runs, the mode may be raw.
        self.mode_before = termios.tcgetattr(self.slave)
        self.press(typed)
        # No display: the program must use the terminal. English unless told.
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG",
                                    "LANGUAGE", "COLUMNS") and not k.startswith("LC_")}
        environment["LANG"] = "C.UTF-8"
        # Under AddressSanitizer too, a fatal signal ends the process as such.
        environment["ASAN_OPTIONS"] = ":".join(
            filter(None, [os.environ.get("ASAN_OPTIONS"),
                          "handle_segv=0:handle_sigbus=0:handle_sigfpe=0"]))
        environment.update(env or {})

        def start():
            if controlling:
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            if preexec_fn:
                preexec_fn()

        self.process = subprocess.Popen(
            [PROGRAM, *args], stdin=self.slave, stdout=self.slave if stdout is None else stdout,
            stderr=self.slave, env=environment, preexec_fn=start,
            start_new_session=controlling, process_group=None if controlling else 0)

    def mode(self):
        return termios.tcgetattr(self.slave)

    def ended(self):
        """The exit code, once the program has ended, and what it left on the
        terminal (all of it is there once it has ended)."""
        code = self.process.wait(TIMEOUT)
        while select.select([self.master], [], [], 0)[0]:
            self.output += self.read_text()
        return code

    def raw(self):
        return self.mode()[3] & RAW == 0

    def wait(self):
        """The exit code; the terminal's mode at the end is kept in final_mode."""
        try:
            return self.process.wait(TIMEOUT)
        finally:
            self.final_mode = termios.tcgetattr(self.slave)
            self.close()

    def close(self):
        """Ends the program if it still runs; closes the terminal."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass  # closed already


class TerminalBoxes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.table = ct.load(TABLE)
        # The Russian locales, and a Latin one, as a system with them has them.
        cls.locales = locales.Locales(locales.RUSSIAN + [("de_DE", "de_DE", "ISO-8859-1")])

    @classmethod
    def tearDownClass(cls):
        cls.locales.close()

    def terminal(self, *args, env=None, **options):
        """A Terminal with the test's locales, closed after the test whatever
        happens."""
        t = Terminal(*args, env={**self.locales.env, **(env or {})}, **options)
        self.addCleanup(t.close)
        return t

    def converse(self, t, steps, language="en", start="B01", columns=80):
        """Answers the boxes from `start` on with (key, button) steps: each
        box must look exactly as the table and the language say, and the key
        must press the button."""
        name = start
        for key, button in steps:
            entry = self.table[name]
            t.expect(prompt(entry, language, columns))
            t.press(key)
            t.expect(f"-> {label(button, language)}\r\n")
            name = entry.next[button]
        return name

    def test_english_keys_along_a_conversation(self):
        t = self.terminal()
        end = self.converse(t, [
            ("\r", "Yes"),         # Enter: the first button
            ("\x1bOM", "OK"),      # Enter on the keypad
            ("\x1b", "Cancel"),    # Esc on OK/Cancel
            ("N", "No"),           # a letter in upper case
            ("\x1b", "OK"),        # Esc on OK
            ("1", "OK"),           # a button's number
            ("\x1ba", "Abort"),    # Alt and a letter
            ("o", "OK"),
            ("\n", "OK"),
            ("2", "No"),
            ("\r", "OK"),
        ])
        self.assertEqual(end, ct.END)
        self.assertEqual(t.wait(), 0)
        self.assertEqual(t.final_mode, t.mode_before)

    def test_russian_labels_and_keys_in_both_alphabets(self):
        t = self.terminal(env={"LANG": LOCALES["ru"]})
        conversations = [
            [("н", "No"),             # Нет's letter
             ("в", "Retry"),          # Повтор's letter, as the Windows box marks it
             ("y", "Yes"),            # the English initial
             ("o", "OK"),             # the English initial of OK
             ("c", "Cancel"),         # Cancel's initial for Отмена
             ("Д", "Yes"),            # upper case
             ("a", "Abort")],
            [("2", "No"), ("п", "Ignore"), ("\r", "OK")],
            [("Н", "No"), (CYRILLIC_O, "Abort"), ("1", "OK")],
            [("\r", "Yes"), ("\x1b", "OK"), ("т", "Cancel")],
            [("\r", "Yes"), (CYRILLIC_O.lower(), "OK"), ("Т", "Cancel")],
        ]
        for steps in conversations:
            with self.subTest(steps=steps):
                t = self.terminal(env={"LANG": LOCALES["ru"]})
                self.converse(t, steps, "ru")

    def test_the_language_is_the_locale_of_messages(self):
        cases = [
            ({"LANG": "ru_RU.UTF-8"}, "ru"),
            ({"LANG": "ru", "LC_CTYPE": "C.UTF-8"}, "ru"),
            ({"LANG": "ru_UA.UTF-8@euro", "LC_CTYPE": "C.UTF-8"}, "ru"),
            ({"LANG": "C.UTF-8", "LC_MESSAGES": "ru_RU.UTF-8"}, "ru"),
            ({"LC_ALL": "C.UTF-8", "LC_MESSAGES": "ru_RU.UTF-8"}, "en"),
            ({"LC_ALL": "", "LC_MESSAGES": "ru_RU.UTF-8"}, "ru"),
            ({"LANG": "ru_RU.UTF-8", "LC_MESSAGES": "C"}, "en"),
            ({"LANG": "ru_RU.UTF-8", "LC_MESSAGES": "POSIX"}, "en"),
            ({"LANG": "rue_UA.UTF-8", "LC_CTYPE": "C.UTF-8"}, "en"),
            ({"LANG": "de_DE.UTF-8", "LC_CTYPE": "C.UTF-8"}, "en"),
        ]
        for env, language in cases:
            with self.subTest(env=env):
                t = self.terminal(env=env)
                t.expect(prompt(self.table["B01"], language))

    def test_keys_that_press_nothing(self):
        # On Abort/Retry/Ignore, where Esc presses nothing and a stray 1, 2,
        # 3, a, r or i from a sequence would press a button. Each sequence is
        # followed by Ctrl+L, which draws the box again: between the two, one
        # bell for a key, none for a report of the terminal's own.
        keys = [
            ("\x1b[A", 1, "arrow"),
            ("\x1bOA", 1, "arrow, application mode"),
            ("\x1b[1;5C", 1, "Ctrl+Right: parameters and a modifier"),
            ("\x1bO2R", 1, "Shift+F3 with the modifier after SS3"),
            ("\x1bOR", 1, "F3, SS3"),
            ("\x1b[13~", 1, "F3, vt220"),
            ("\x1b[21;2~", 1, "Shift+F10"),
            ("\x1b[[A", 1, "F1 on the Linux console"),
            ("\x1b[[E", 1, "F5 on the Linux console"),
            ("\x1b[2$", 1, "Shift+Insert on rxvt"),
            ("\x1b[11^", 1, "Ctrl+F1 on rxvt"),
            ("\x1b[a", 1, "Shift+Up on rxvt"),
            ("\x1b\x1b[A", 1, "Alt+Up on rxvt"),
            ("\x1b[27;5;105~", 1, "Ctrl+I as modifyOtherKeys sends it"),
            ("\x1b[105;5u", 1, "Ctrl+I as CSI u sends it"),
            ("\x1bx", 1, "Alt+X"),
            ("x", 1, "a letter of no button"),
            ("4", 1, "a number of no button"),
            (" ", 1, "space"),
            ("\t", 1, "tab"),
            ("\x7f", 1, "backspace"),
            (b"\xff", 1, "a byte that starts no character"),
            (b"\xd0", 1, "a character cut short"),
            ("\x1b[M`12", 0, "X10 mouse report: wheel up at column 17, row 18"),
            ("\x1b[M a2", 0, "X10 mouse report: press at column 65, row 18"),
            (b"\x1b[M#\xff\xfe", 0, "X10 mouse report: release, bytes past 127"),
            ("\x1b[<64;1;2M", 0, "SGR mouse report: wheel up"),
            ("\x1b[<0;3;2m", 0, "SGR mouse report: release"),
            ("\x1b[32;1;2M", 0, "urxvt mouse report"),
            ("\x1b[I", 0, "focus in"),
            ("\x1b[O", 0, "focus out"),
        ]
        t = self.terminal()
        ari = self.converse(t, [("n", "No")])
        box = prompt(self.table[ari])
        t.expect(box)
        for sequence, bells, what in keys:
            t.press(sequence)
            t.press("\x0c")
            self.assertEqual(t.expect(box), "\a" * bells, f"{what}: {sequence!r}")
        # Esc alone: it must be told from a sequence by the wait after it.
        t.press("\x1b")
        self.assertEqual(t.expect("\a"), "")
        t.press("\x0c")
        self.assertEqual(t.expect(box), "")
        t.press("i")
        self.assertEqual(t.expect("-> Ignore\r\n"), "")

    def test_words_wrapped_at_40_and_80_columns(self):
        # The longest conversation, the window 40 and 80 columns wide by
        # turns: each box is wrapped to the width of the moment it is shown.
        conversation = ct.longest(self.table)
        for language, widths in (("en", (40, 80)), ("ru", (80, 40))):
            with self.subTest(language=language):
                t = self.terminal(columns=widths[0], env={"LANG": LOCALES[language]})
                for number, (name, button) in enumerate(conversation):
                    columns = widths[number % 2]
                    entry = self.table[name]
                    box = prompt(entry, language, columns)
                    t.expect(box)
                    # The layout expected: no line too wide, the words those
                    # of the box on one line, none broken.
                    widest = max(box.split("\r\n"), key=width)
                    self.assertLessEqual(width(widest), columns, widest)
                    self.assertEqual(box.split(), prompt(entry, language, 10**6).split())
                    t.set_size(widths[(number + 1) % 2])
                    t.press("\r" if entry.remark else letter(entry, button, language))
                self.assertEqual(t.wait(), 0)

    def test_the_width_when_the_terminal_does_not_know_it(self):
        cases = [(None, None, 80), (None, "30", 30), (35, "30", 35), (None, "wide", 80),
                 (None, "-5", 80)]
        for columns, variable, expected in cases:
            with self.subTest(columns=columns, COLUMNS=variable):
                t = self.terminal(columns=columns, env={"COLUMNS": variable} if variable else {})
                t.expect(prompt(self.table["B01"], columns=expected))

    def test_8_bit_charsets(self):
        # The bytes are read back in the charset of the locale the system
        # has; what it lacks is transliterated (KOI8-R has no …), what it
        # has is kept.
        ari = self.table["B02"]
        cases = [
            ({"LANG": "ru_RU.KOI8-R"}, "koi8_r", "И всё-таки..."),
            ({"LANG": "ru_RU.koi8r"}, "koi8_r", "И всё-таки..."),
            ({"LANG": "ru_RU.CP1251"}, "cp1251", "И всё-таки…"),
            ({"LANG": "ru_RU.UTF-8", "LC_CTYPE": "ru_RU.CP1251"}, "cp1251", "И всё-таки…"),
            ({"LANG": "ru_RU"}, "iso8859_5", "И всё-таки..."),
            ({"LC_ALL": "ru_RU.ISO-8859-5"}, "iso8859_5", "И всё-таки..."),
            ({"LANG": "ru_RU.utf8"}, "utf-8", "И всё-таки…"),
        ]
        for env, encoding, text in cases:
            with self.subTest(env=env):
                t = self.terminal(env=env, encoding=encoding)
                t.expect(prompt(self.table["B01"], "ru"))
                t.press("н")                 # typed in the charset too
                t.expect("-> Нет\r\n")
                t.expect(prompt(ct.Entry(ari.name, ari.style, text, ari.next), "ru"))
                t.press("п")
                t.expect("-> Пропустить\r\n")

    def test_a_charset_without_russian_letters(self):
        # The C locale's ASCII, a locale that the system lacks (the C locale
        # then, whatever its name says) and a Latin one: the conversation in Latin letters, the
        # box's words in English, whose letters can be typed, and one line
        # that says so.
        notice = ("boltomozg: the terminal's charset {} has no Russian letters: the "
                  "conversation is shown in Latin letters\r\n")
        cases = [
            ({"LANG": "C"}, "ANSI_X3.4-1968", "ascii"),
            ({"LANG": "ru_RU.UTF-8", "LC_ALL": "POSIX"}, "ANSI_X3.4-1968", "ascii"),
            ({"LANG": "ru_XX.KOI8-R"}, "ANSI_X3.4-1968", "ascii"),  # Russian, but no system's
            ({"LANG": "de_DE"}, "ISO-8859-1", "latin_1"),
        ]
        for env, codeset, encoding in cases:
            with self.subTest(env=env):
                t = self.terminal(env=env, encoding=encoding)
                caption = transliterated(CAPTION, codeset, encoding)
                for name, key, button in (("B01", "n", "No"), ("B02", "i", "Ignore")):
                    entry = self.table[name]
                    shown = ct.Entry(entry.name, entry.style,
                                     transliterated(entry.text, codeset, encoding), entry.next)
                    if name == "B01":
                        self.assertEqual(t.expect(prompt(shown, caption=caption)).lstrip("\r\n"),
                                         notice.format(codeset))
                    else:
                        self.assertEqual(t.expect(prompt(shown, caption=caption)), "")
                    t.press(key)
                    t.expect(f"-> {button}\r\n")
                self.assertRegex(caption, r"^[ -~]+$")

    def test_keys_typed_before_a_box_answer_nothing(self):
        # Typed before the program ran, and a second Enter in the same write
        # as the first: neither answers a box not yet shown.
        t = self.terminal(typed="y\r")
        t.expect(prompt(self.table["B01"]))
        t.press("\x0c")
        self.assertEqual(t.expect(prompt(self.table["B01"])), "")
        t.press("\r\r")
        t.expect("-> Yes\r\n")
        t.expect(prompt(self.table["B05"]))
        t.press("\x0c")
        self.assertEqual(t.expect(prompt(self.table["B05"])), "")
        t.press("\r")
        t.expect("-> OK\r\n")

    def test_stop_and_continue(self):
        # SIGTSTP, as Ctrl+Z makes it, then SIGCONT, as fg sends it.
        t = self.terminal()
        box = prompt(self.table["B01"])
        t.expect(box)
        self.assertTrue(t.raw(), "keys are raw in a box")
        t.process.send_signal(signal.SIGTSTP)
        _, status = os.waitpid(t.process.pid, os.WUNTRACED)
        self.assertTrue(os.WIFSTOPPED(status) and os.WSTOPSIG(status) == signal.SIGTSTP, status)
        self.assertEqual(t.mode(), t.mode_before, "the terminal is put back before the stop")
        t.press("y\r")                       # typed while stopped: no box's answer
        t.process.send_signal(signal.SIGCONT)
        t.expect(box)
        self.assertTrue(t.raw(), "raw keys again after the stop")
        t.press("\x0c")
        self.assertEqual(t.expect(box), "", "what was typed while stopped pressed nothing")
        t.press("n")
        t.expect("-> No\r\n")
        t.expect(prompt(self.table["B02"]))
        # Stopped again in the next box, and continued twice.
        t.process.send_signal(signal.SIGTSTP)
        os.waitpid(t.process.pid, os.WUNTRACED)
        self.assertEqual(t.mode(), t.mode_before)
        t.process.send_signal(signal.SIGCONT)
        t.expect(prompt(self.table["B02"]))
        self.assertTrue(t.raw())
        # SIGSTOP, which no handler sees: the shell puts its own mode back,
        # and SIGCONT sets the box's again.
        t.process.send_signal(signal.SIGSTOP)
        os.waitpid(t.process.pid, os.WUNTRACED)
        termios.tcsetattr(t.slave, termios.TCSANOW, t.mode_before)
        t.process.send_signal(signal.SIGCONT)
        t.expect(prompt(self.table["B02"]))
        self.assertTrue(t.raw())
        t.process.send_signal(signal.SIGTERM)
        self.assertEqual(t.wait(), -signal.SIGTERM)
        self.assertEqual(t.final_mode, t.mode_before)

    def test_ctrl_c_behind_more_keys_than_the_terminal_holds_still_ends_it(self):
        # Typed while the box is stopped: more keys than the terminal takes
        # in, and Ctrl+C behind them, which waits with the rest until there
        # is room. Going on drops the keys, never the Ctrl+C.
        t = self.terminal(controlling=True)
        t.expect(prompt(self.table["B01"]))
        t.process.send_signal(signal.SIGSTOP)
        os.waitpid(t.process.pid, os.WUNTRACED)
        t.press("x" * 8192 + "\x03")
        t.process.send_signal(signal.SIGCONT)
        self.assertEqual(t.wait(), -signal.SIGINT)

    def test_keys_that_signal_on_a_controlling_terminal(self):
        # Ctrl+Z where no job control shell could take the stop (the system
        # drops it): the box goes on as it was. Ctrl+C: the end, the mode back.
        t = self.terminal(controlling=True)
        box = prompt(self.table["B01"])
        t.expect(box)
        # One write: the terminal takes Ctrl+L before the program can
        # change its mode, so no mode of the moment echoes it.
        t.press("\x1a\x0c")
        self.assertEqual(t.expect(box), "")
        self.assertTrue(t.raw())
        t.press("\x03")
        self.assertEqual(t.wait(), -signal.SIGINT)
        self.assertEqual(t.final_mode, t.mode_before)

    def test_the_answer_stays_inside_the_window(self):
        # The answer's echo follows the hint where the line has room for it,
        # and takes a line of its own where it has not, at every width.
        for columns in (80, 40, 33, 30, 24):
            with self.subTest(columns=columns):
                t = self.terminal(columns=columns)
                box = t.expect("N/2) ") + "N/2) "
                t.press("y")
                before = t.expect("-> Yes\r\n")
                last = box.split("\r\n")[-1]
                fits = width(last) + width("-> Yes") <= columns
                self.assertEqual(before, "" if fits else "\r\n", last)
                for line in t.output.split("\r\n"):
                    self.assertLessEqual(width(line), columns, line)
                t.process.kill()
                t.wait()

    def test_after_ctrl_c_the_shell_starts_a_line_of_its_own(self):
        for key, ends in (("\x03", signal.SIGINT), ("\x1c", signal.SIGQUIT)):
            with self.subTest(signal=ends.name):
                t = self.terminal(controlling=True)
                t.expect("N/2) ")
                t.press(key)
                self.assertEqual(t.expect("\r\n"), "", "the line after the hint")
                self.assertEqual(t.wait(), -ends)

    def test_every_fatal_signal_puts_the_terminal_back(self):
        fatal = [
            signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGILL, signal.SIGTRAP,
            signal.SIGABRT, signal.SIGBUS, signal.SIGFPE, signal.SIGUSR1, signal.SIGSEGV,
            signal.SIGUSR2, signal.SIGPIPE, signal.SIGALRM, signal.SIGTERM, signal.SIGSTKFLT,
            signal.SIGXCPU, signal.SIGXFSZ, signal.SIGVTALRM, signal.SIGPROF, signal.SIGIO,
            signal.SIGPWR, signal.SIGSYS, signal.SIGRTMIN, signal.SIGRTMIN + 5, signal.SIGRTMAX,
        ]
        for number in fatal:
            with self.subTest(signal=number):
                t = self.terminal()
                t.expect("(keys: ")
                self.assertTrue(t.raw())
                os.kill(t.process.pid, number)
                self.assertEqual(t.wait(), -number)
                self.assertEqual(t.final_mode, t.mode_before)

    def test_a_signal_ignored_at_the_start_stays_ignored(self):
        # As under nohup: SIGHUP changes nothing, the box still takes keys.
        t = self.terminal(preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        t.expect("(keys: ")
        t.process.send_signal(signal.SIGHUP)
        t.press("\x0c")
        t.expect("(keys: ")
        t.press("n")
        t.expect("-> No\r\n")

    def test_output_into_a_pipe_that_closes(self):
        # boltomozg | head -c 20: the next box's write ends the process with
        # SIGPIPE, and the terminal is as it was.
        reader, writer = os.pipe()
        t = self.terminal(stdout=writer)
        os.close(writer)
        self.assertEqual(len(os.read(reader, 20)), 20)
        os.close(reader)
        t.press("\r")
        self.assertEqual(t.wait(), -signal.SIGPIPE)
        self.assertEqual(t.final_mode, t.mode_before)

    def test_a_box_that_cannot_be_written_gives_0_and_says_so(self):
        # Standard output elsewhere than the terminal, which is not the
        # controlling one: the boxes can only go to standard output. No key is
        # pressed: the program must end on its own, as every box gives 0 (a
        # question answered 0 ends the conversation), and say why on one line.
        with open("/dev/full", "wb") as full, open(os.devnull, "wb") as null:
            cases = [("full", {"stdout": full},
                      "no box can be shown: standard output cannot be written: "
                      "No space left on device"),
                     ("null device", {"stdout": null}, "there is no display and no terminal"),
                     ("closed", {"preexec_fn": lambda: os.close(1)},
                      "there is no display and no terminal")]
            for what, how, says in cases:
                with self.subTest(stdout=what):
                    t = self.terminal(**how)
                    self.assertEqual(t.ended(), 0)
                    said = re.findall(r"^boltomozg: .*$", t.output, re.M)
                    self.assertEqual(len(said), 1, t.output)
                    self.assertIn(says, said[0])
                    self.assertEqual(t.wait(), 0)
                    self.assertEqual(t.final_mode, t.mode_before)

    def test_redirected_output_leaves_the_boxes_on_the_terminal(self):
        # boltomozg > file, | command, > /dev/null or > /dev/full from a shell:
        # the boxes are drawn on the controlling terminal, which the keys come
        # from, and standard output gets nothing.
        with tempfile.TemporaryDirectory() as folder:
            for what in ("a file", "a pipe", "the null device", "a full device"):
                with self.subTest(stdout=what), contextlib.ExitStack() as held:
                    reader = None
                    if what == "a pipe":
                        reader, writer = os.pipe()
                        held.callback(os.close, reader)
                        stdout = held.enter_context(open(writer, "wb"))
                    else:
                        path = {"a file": os.path.join(folder, "out.txt"),
                                "the null device": os.devnull, "a full device": "/dev/full"}[what]
                        stdout = held.enter_context(open(path, "wb"))
                    t = self.terminal(controlling=True, stdout=stdout)
                    stdout.close()
                    self.converse(t, [("y", "Yes"), ("\r", "OK")])
                    t.press("\x03")
                    self.assertEqual(t.ended(), -signal.SIGINT)
                    self.assertNotIn("boltomozg:", t.output)
                    if what == "a pipe":
                        self.assertEqual(os.read(reader, 4096), b"")
                    elif what == "a file":
                        self.assertEqual(os.path.getsize(path), 0)

    def test_both_manuals_name_the_control_keys_that_the_boxes_take(self):
        # Every other key rings the bell, as the manuals say: each control key
        # that does something is named in each one's part on the terminal.
        keys = (("Ctrl+C", "\x03", "ends the program"), ("Ctrl+D", "\x04", "answers 0"),
                ("Ctrl+L", "\x0c", "draws the box again"))
        for page, heading in MANUALS:
            with open(os.path.join(RES, page), encoding="utf-8") as f:
                part = f.read().split(heading, 1)[1].split("\n.SH", 1)[0]
            self.assertEqual(sorted(set(re.findall(r"Ctrl\+\w", part))), [k for k, _, _ in keys],
                             page)
        box = prompt(self.table["B01"])
        for name, key, does in keys:
            with self.subTest(name):
                t = self.terminal(controlling=True)
                t.expect(box)
                t.press(key)
                if does == "draws the box again":
                    self.assertEqual(t.expect(box), "")
                    t.press("\x04")
                code = t.ended()
                self.assertEqual(code, -signal.SIGINT if does == "ends the program" else 0)
                self.assertNotIn("\a", t.output[t.seen:], name)

    def test_the_about_box(self):
        t = self.terminal("/?")
        t.expect("\r\n=== О программе ===\r\n(i) Information\r\nБолтомозг\r\nВерсия 2.6.x64\r\n"
                 "\r\n")
        t.expect("[OK]   (keys: Enter, O/1/Esc) ")
        t.press("\r")
        self.assertEqual(t.wait(), 0)
        self.assertNotIn("Здравствуйте", t.output)

    def test_end_of_input_ends_the_program_normally(self):
        t = self.terminal()
        t.expect("[Yes]  No")
        t.press("\x04")                      # Ctrl+D
        self.assertEqual(t.wait(), 0)
        self.assertNotIn("-> ", t.output)

    def test_without_a_terminal_no_box_is_shown(self):
        done = subprocess.run([PROGRAM], stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=TIMEOUT)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stdout, b"")


if __name__ == "__main__":
    if len(sys.argv) > 1:
        PROGRAM = sys.argv.pop(1)
    no_core_files()
    unittest.main()
