"""What the terminal tests share: the Linux program on a fresh
pseudo-terminal, the words of each language as words.py reads the tables
(src/words), and each box as the terminal must show it."""
import fcntl
import functools
import os
import pty
import re
import resource
import select
import subprocess
import termios

import wcwidth

import conversation_table as ct
import wordtables
from screen import Screen

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "..", "conversation.tsv")
TIMEOUT = 20
CAPTION = ct.PROGRAM_NAME
RAW = termios.ICANON | termios.ECHO
NO_BREAK = "\u00a0"
# What a terminal and a multiplexer inside it say of themselves.
TERMINAL_NAMES = ("VTE_VERSION", "KONSOLE_VERSION", "MLTERM", "TMUX", "STY")
# The icons' signs before their words, by the icon's bits of the style word.
SIGNS = {0x10: "(X)", 0x20: "(?)", 0x30: "(!)", 0x40: "(i)"}
# Where the program and the tables are: the command line's first two
# arguments (terminal tests: PROGRAM WORDS_FOLDER), else the build's.
PLACES = {"program": os.path.join("build", "linux", "boltomozg"),
          "words": os.path.join(HERE, "..", "..", "src", "words")}


def take_arguments(argv):
    """The program and the tables' folder from the command line, taken off
    it for unittest."""
    for key in ("program", "words"):
        if len(argv) > 1:
            PLACES[key] = argv.pop(1)


class Language(wordtables.Table):
    """A table's words as the terminal's boxes show them."""

    def __init__(self, words, marked):
        super().__init__(words, marked)
        self.keys = words["keys"]

    def hint_letter(self, button, style):
        """The letter on a box of the style word as the hint names it: in
        upper case."""
        letter = self.letter(button, style)
        return letter.upper() if len(letter.upper()) == 1 else letter

    def typed(self, button, style):
        """The characters that type the letter on a box of the style word:
        as the label has it, and in either case."""
        letter = self.letter(button, style)
        return {c for c in (letter, letter.lower(), letter.upper()) if len(c) == 1}

    def icon(self, style):
        return self.words[ct.ICONS[style & ct.ICONMASK]]

    def every_word(self):
        """All that a box in the language may show of its words."""
        return ([self.label(b) + self.hint_letter(b, kind)
                 for kind, box in self.marked.items() for b in box]
                + [self.words[i] for i in ct.ICONS.values()] + [self.keys])

    def written_in(self, charmap):
        """Whether a terminal of that charset shows every word of the language."""
        return writes("".join(self.every_word()), charmap)


@functools.cache
def languages():
    """Every table by its tag, read by words.py itself."""
    return {tag: Language(table, marked)
            for tag, (table, marked) in wordtables.tables(PLACES["words"]).items()}


def english():
    return languages()["en"]


def width(text):
    """Columns on a terminal, as the terminal emulator library counts them
    (pyte's): wide characters take two, combining marks none."""
    return sum(max(wcwidth.wcwidth(c), 0) for c in text)  # a control character: none


def joined(text):
    """Text that stays on one line where it fits on one."""
    return text.replace(" ", NO_BREAK)


def wrapped(text, columns):
    """Each line filled with whole words up to `columns`, broken at spaces;
    words joined by no-break spaces broken only where together they are
    wider than a line; spaces at the end kept as far as the line has room."""
    lines = []
    for paragraph in text.split("\n"):
        line = ""
        for spaces, group in re.findall(r"( *)([^ ]+)", paragraph):
            words = [group] if width(group) <= columns else group.split(NO_BREAK)
            for number, word in enumerate(words):
                gap = spaces if number == 0 else " "
                if line and width(line + gap + word) > columns:
                    lines.append(line)
                    line = word
                else:
                    line += gap + word
        # Spaces at the end, where the cursor waits, as far as the line has room.
        room = max(columns - width(line), 0)
        lines.append(line + paragraph[len(paragraph.rstrip(" ")):][:room])
    return "\n".join(lines).replace(NO_BREAK, " ")


def hint(entry, language):
    """The keys that press a box's buttons, as its hint names them: a letter
    that an earlier button of the box marks too (Croatian Abort and Retry
    both mark P) is that button's, and the later one goes by its number."""
    escape = ct.ESCAPES.get(entry.style & ct.TYPEMASK)
    keys, letters = [], set()
    for number, button in enumerate(entry.buttons, 1):
        letter = language.letter(button, entry.style).lower()
        keys.append(("" if letter in letters else f"{language.hint_letter(button, entry.style)}/")
                    + str(number) + ("/Esc" if button == escape else ""))
        letters.add(letter)
    return f"({language.keys}: Enter, {', '.join(keys)})"


def prompt(entry, language=None, columns=80, caption=CAPTION, text=None):
    """A box of the table as the terminal must show it, up to the cursor;
    `caption` and `text` as the terminal's charset shows them."""
    language = language or english()
    labels = [joined(language.label(b)) for b in entry.buttons]
    buttons = "  ".join([f"[{labels[0]}]"] + labels[1:])
    icon = joined(f"{SIGNS[entry.style & ct.ICONMASK]} {language.icon(entry.style)}")
    box = (f"=== {caption} ===\n{icon}\n{entry.text if text is None else text}\n"
           f"{buttons}   {joined(hint(entry, language))} ")
    return "\r\n" + wrapped(box, columns).replace("\n", "\r\n")


@functools.cache
def writes(text, charmap):
    """Whether glibc's iconv, as the terminal's locale, has every character
    of the text in a charset."""
    done = subprocess.run(["iconv", "-f", "UTF-8", "-t", charmap], input=text.encode(),
                          capture_output=True, env={"LC_ALL": "C"})
    return done.returncode == 0


@functools.cache
def transliterated(text, codeset, encoding):
    """Text as glibc's iconv writes it in a charset (in Latin letters where
    it has no Cyrillic), read back."""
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
    typed before it starts. `env` adds to the environment, and takes out
    what it sets to None."""

    def __init__(self, *args, columns=80, env=None, encoding="utf-8", stdout=None,
                 controlling=False, preexec_fn=None, typed=""):
        self.encoding = encoding
        self.master, self.slave = pty.openpty()
        if columns:
            self.set_size(columns)
        # Read before the program starts: once it runs, the mode may be raw.
        self.mode_before = termios.tcgetattr(self.slave)
        self.press(typed)
        # No display: the program must use the terminal. English unless
        # told, and no word of the terminal that the tests run in.
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG",
                                    "LANGUAGE", "COLUMNS", *TERMINAL_NAMES)
                       and not k.startswith("LC_")}
        environment["LANG"] = "C.UTF-8"
        # Under AddressSanitizer too, a fatal signal ends the process as such.
        environment["ASAN_OPTIONS"] = ":".join(
            filter(None, [os.environ.get("ASAN_OPTIONS"),
                          "handle_segv=0:handle_sigbus=0:handle_sigfpe=0"]))
        environment.update(env or {})
        environment = {k: v for k, v in environment.items() if v is not None}

        def start():
            if controlling:
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            if preexec_fn:
                preexec_fn()

        self.process = subprocess.Popen(
            [PLACES["program"], *args], stdin=self.slave,
            stdout=self.slave if stdout is None else stdout, stderr=self.slave, env=environment,
            preexec_fn=start, start_new_session=controlling,
            process_group=None if controlling else 0)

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
