#!/usr/bin/python3
"""Writes the fuzz targets' seeds in seeds/: the command lines of the program's
examples, texts at the edges of UTF-8 and UTF-16, and whole runs. The seeds
are committed; run this again only to change them:

    tools/run-python tests/fuzz/make_seeds.py
"""
import os
import shutil

import conversation_table as ct

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "..", "conversation.tsv")


def utf16(text):
    # surrogatepass: the unpaired surrogates are part of what is tried.
    return text.encode("utf-16-le", "surrogatepass")


COMMAND_LINES = {
    "name-only": "prog",
    "help": "prog /?",
    "help-long": "prog /help",
    "help-then-more": "prog /? more",
    "help-quoted": 'prog "/?"',
    "help-quoted-inside": 'prog /"?"',
    "help-with-a-pair": 'prog /he""lp',
    "help-and-blank-quoted": 'prog "/? "',
    "quoted-path-with-blanks": '"C:\\Program Files\\Bolt\\Boltomozg.exe" /?',
    "empty-argument": 'prog ""',
    "empty-then-help": 'prog "" /?',
    "other-then-help": "prog x /?",
    "help-upper-case": "prog /HELP",
    "three-quotes": 'prog """a b"',
    "pair-inside-quotes": 'prog "a""b c"',
    "unbalanced": 'prog "unbalanced rest',
    "backslash-quotes-nothing": 'prog back\\"slash x"',
    "last-quote": 'prog /?"',
    "no-break-space": "prog \u00a0/?",
    "control-separators": "prog\t/?\r\n\x01x\x1f\x20y",
    "cyrillic": "prog Привет /?",
    "astral": "prog \U0001F600",
    "unpaired-high": "prog \ud800x",
    "unpaired-low": "prog \udc00",
    "high-at-end": "prog \ud800",
}

# The longest command line that Windows passes, 32,767 code units: the
# examples one after another.
LONGEST_LINE = 32767

EDGES = "\x00\x7f\x80\u07ff\u0800\ud7ff\ue000\ufffd\uffff\U00010000\U0010ffff"
UTF_TEXTS = {
    "box-text.utf8": "Что ты всё “OK” да “OK”, совсем заамериканизировался! «Тайна»… – ё".encode(),
    "edges.utf8": EDGES.encode(),
    "edges.utf16": utf16(EDGES),
    "box-text.utf16": utf16("Ну и жлоб! Pentium'ы \U0001F600"),
    "unpaired.utf16": utf16("a\ud800b\udc00c\udbff\udfff\ud800"),
    "overlong.utf8": b"\xc0\x80\xe0\x80\xaf\xf0\x80\x80\xaf",
    "surrogate.utf8": b"\xed\xa0\x80\xed\xbf\xbf",
    "beyond.utf8": b"\xf4\x90\x80\x80\xf5\x80\x80\x80",
    "cut-short.utf8": b"\xd0\xf0\x9f\x98",
}


def longest_run():
    """The longest conversation from the table, each box's button by number."""
    table = ct.load(TABLE)
    return bytes(table[box].buttons.index(button) for box, button in ct.longest(table))


# Whole runs: the number of arguments after the name (0 to 3), each argument
# ended by a zero byte, then one byte per box (below 0x80 its button by number,
# 0x80 to 0xEF a raw value from -8, 0xF0 and four bytes any value, 0xFE no memory).
LONGEST = longest_run()
RUNS = {
    "longest": b"\x00" + LONGEST,
    "about": b"\x01/?\x00\x00",
    "about-long": b"\x01/help\x00\x00",
    "about-then-more": b"\x02/?\x00more\x00\x00",
    "not-about": b"\x01/HELP\x00" + LONGEST,
    "about-second": b"\x02x\x00/?\x00" + LONGEST,
    "retry-loop": b"\x00" + bytes([1, 1, 1, 1, 0, 0, 1, 0]),
    "no-box-shown": b"\x00\x88",
    "no-memory-at-a-remark": b"\x00\x00\xfe",
    "no-memory-for-the-report": b"\x00\x00\x00\xfe\xfe",
    "button-with-high-bits": b"\x00\xf0\x06\x01\x00\x00",
    "ok-on-yes-no": b"\x00\x89",
    "arbitrary-bytes": b"\x01\xff\xd0\x9f\xed\xa0\x80\x00\x00",
}


def write(folder, seeds):
    path = os.path.join(HERE, "seeds", folder)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    for name, data in seeds.items():
        with open(os.path.join(path, name), "wb") as seed:
            seed.write(data)


lines = {name: utf16(line) for name, line in COMMAND_LINES.items()}
examples = utf16(" ".join(COMMAND_LINES.values()) + " ")
lines["longest-line"] = (examples * (2 * LONGEST_LINE // len(examples) + 1))[:2 * LONGEST_LINE]
write("commandline", lines)
write("utf", UTF_TEXTS)
write("program", RUNS)
