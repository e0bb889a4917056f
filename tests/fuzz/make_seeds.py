#!/usr/bin/python3
"""Writes the fuzz targets' seeds in seeds/: the command lines of the program's
examples, texts at the edges of UTF-8 and UTF-16, whole runs, keys in the
terminal's charsets and users' settings. The seeds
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


# The terminal's keys: the first byte picks a charset of glibc's locales by
# its place among them, sorted; the second is a moment with nothing to read
# wherever its value comes after it.
SUPPORTED = "/usr/share/i18n/SUPPORTED"
PAUSE = b"\xff"


def charsets():
    with open(SUPPORTED, encoding="utf-8") as f:
        return sorted({line.split()[1] for line in f if line.strip() and not line.startswith("#")})


def typed(charset, *keys, pause=PAUSE):
    """Keys typed in a charset, a moment after each: bytes, or text in its
    Python codec."""
    encoded = [k if isinstance(k, bytes) else k.encode(charset) for k in keys]
    return bytes([charsets().index(charset)]) + pause + pause.join(encoded)


def characters(charset, text, pause=b"\x01"):
    """Text as the fuzz target's characters, three bytes each, a moment after
    each (the high bit)."""
    return (bytes([charsets().index(charset)]) + pause
            + b"".join((0x800000 | ord(c)).to_bytes(3, "big") for c in text))


KEYS = {
    "cp1255-letters": typed("CP1255", "כ", "ל", "א", "ב\u05bc", "\r"),
    "cp1255-as-characters": characters("CP1255", "כלאב"),
    "gb18030-lead-and-digit": typed("GB18030", b"\x811", b"a\x811", b"12\r", b"\x811\x811",
                                    "Д漢😀", b"\x949\xfc"),
    "gb18030-as-characters": characters("GB18030", "Д漢😀1"),
    "utf8": typed("UTF-8", "дЁ漢😀", b"\xd0a", b"\xed\xa0\x80", b"\xff\x80a"),
    "escape-sequences": typed("UTF-8", b"\x1b[A\x1b[1;5C\x1bOP\x1bO5A\x1b[M`12\x1b[<0;10;5m",
                              b"\x1b", b"\x1b[[A\x1b[2$", b"\x1b[I\x1b[O\x1b\x1b[A"),
    "koi8-r": typed("KOI8-R", "Да", "Нет", "Ё"),
    "euc-jp": typed("EUC-JP", "漢", "ｱ", "¦", b"\xa7", b"a"),
    "big5-ascii-second-bytes": typed("BIG5", "功", "漢", b"\xa5a"),
    # ╭ as A2 7E, which the charset writes as F9 FE.
    "big5-hkscs-two-ways": typed("BIG5-HKSCS", b"\xa2~", b"\xf9\xfe", "漢"),
    # 十 as A2 CC, written A4 51; ╭ as F9 FA, written A2 7E.
    "big5-two-ways": typed("BIG5", b"\xa2\xcc", b"\xa4Q", b"\xf9\xfa", b"\xa2~"),
    "euc-tw": typed("EUC-TW", b"\x8e\xa2\xa1\xa1", b"\xc4\xa1", b"\x8e"),
    "armscii-8": typed("ARMSCII-8", b"\xa5\xa9\xab\xb2\xb3"),
    "ctrl-d": typed("UTF-8", b"a\x04b"),
}

# The boxes' language: the first byte's bits say which of LANGUAGE, LC_ALL,
# LC_MESSAGES and LANG are set (1, 2, 4, 8) and whether the aliases are the
# input's (16); the values follow, each ended by a zero byte, then the aliases.
LANGUAGE, LC_ALL, LC_MESSAGES, LANG, ALIASES = 1, 2, 4, 8, 16


def settings(values, aliases=None):
    """Settings by name, and aliases of the input's own where given."""
    names = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")
    bits = sum(1 << i for i, name in enumerate(names) if name in values)
    bits |= ALIASES if aliases is not None else 0
    return (bytes([bits]) + b"".join(values.get(name, "").encode() + b"\0" for name in names)
            + (aliases or "").encode())


LANGUAGES = {
    "c-then-de": settings({"LANGUAGE": "C:de", "LANG": "de_DE.UTF-8"}),
    "posix-in-the-list": settings({"LANGUAGE": "xx:de:POSIX:fr", "LANG": "en_US.UTF-8"}),
    "german": settings({"LANG": "german"}),
    "russian": settings({"LC_MESSAGES": "russian", "LANG": "de_DE.UTF-8"}),
    "language-german": settings({"LANGUAGE": "german", "LANG": "en_US.UTF-8"}),
    "missing-locale": settings({"LANG": "de_XX.UTF-8"}),
    "missing-locale-with-language": settings({"LANGUAGE": "de", "LANG": "xx_YY.UTF-8"}),
    "no-locale-name-after-language": settings({"LANGUAGE": "xx", "LANG": "de_DE.UTF-8"}),
    "only-colons": settings({"LANGUAGE": ":::", "LANG": "de_DE.UTF-8"}),
    "c-utf8": settings({"LANGUAGE": "de", "LC_ALL": "C.UTF-8", "LANG": "xx_YY"}),
    "odd-names": settings({"LANGUAGE": "../de:zh-Hant-TW:sr_RS@latin:c", "LC_ALL": "",
                           "LC_MESSAGES": "POSIX", "LANG": "/tmp"}),
    "long-language": settings({"LANGUAGE": ":".join(["xx_YY"] * 500 + ["uk"]),
                               "LANG": "ru_RU.UTF-8"}),
    "own-aliases": settings({"LANGUAGE": "Klingon:de", "LANG": "en_US.UTF-8"},
                            "# a comment\n  klingon\tru_RU.KOI8-R\nde fr_FR\nlone\n"
                            + "x" * 500 + " y\n\n\ten de_DE\n"),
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
write("keys", KEYS)
write("language", LANGUAGES)
