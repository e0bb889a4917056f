#!/usr/bin/python3
"""The boxes' subtitles, one file a language (subtitles/TAG.tsv: each line
that a box shows, as the program says it, and the line in that language),
for the page and for the test that every box has its subtitle:

    subtitles.py --json DIR --js labels.js subtitles/en.tsv   (DIR/subtitles-en.json)
    subtitles.py --cpp subtitles.inc subtitles/en.tsv

A file's row `label` names the page's control for its subtitles (LABEL):
the page's guide (guide.js) has each language's before it, and so knows
which languages have subtitles.
A box is subtitled line by line, its caption too, so that a text of several
lines (the About box's) needs no table of its own. The page's file names
each line by its key (KEY), which the page takes of the lines that a box
shows: the Russian lines themselves would make it twice as large."""
import argparse
import json
import os
import sys

import tsv

LABEL = "label"


def key(line):
    """A line's key: FNV-1a (32 bits) over its UTF-16 code units, as the page's
    strings hold them, in five digits of base 36 at most (guide.js computes
    the same): enough to tell the lines apart, which keyed() checks."""
    units = line.encode("utf-16-le")
    value = 0x811C9DC5
    for at in range(0, len(units), 2):
        value = ((value ^ int.from_bytes(units[at:at + 2], "little")) * 0x01000193) % 2**32
    value %= 36**5
    digits = ""
    while True:
        value, digit = divmod(value, 36)
        digits = "0123456789abcdefghijklmnopqrstuvwxyz"[digit] + digits
        if not value:
            return digits


def keyed(lines, path):
    """The subtitles by their line's key; exits where two lines share one."""
    made = {}
    for line, subtitle in lines.items():
        if made.setdefault(key(line), subtitle) is not subtitle:
            sys.exit(f"{path}: {line!r} has the key of another line")
    return made


def tag_of(path):
    """The language of a file: its name, subtitles/TAG.tsv."""
    return os.path.splitext(os.path.basename(path))[0]


def read(path):
    """A language's subtitles by the line that they render, and its label;
    exits with the file's line on a fault."""
    lines = {}
    for number, fields in tsv.rows(path):
        if len(fields) != 2 or fields[0] in lines or not all(f.strip() for f in fields):
            sys.exit(f"{path}:{number}: {fields!r} is no new line with its subtitle")
        lines[fields[0]] = fields[1]
    if LABEL not in lines:
        sys.exit(f"{path}: no {LABEL}, the control's name")
    return lines.pop(LABEL), lines


def load(paths):
    """Every language's (label, subtitles) by its tag."""
    return {tag_of(path): read(path) for path in sorted(paths)}


def cpp(languages):
    def string(text):
        return json.dumps(text, ensure_ascii=False)
    rows = ["// Made by src/words/subtitles.py from src/words/subtitles/*.tsv: edit those."]
    for tag, (_, lines) in languages.items():
        rows.append("{" + string(tag) + ", {" + ", ".join(map(string, lines)) + "}},")
    return "\n".join(rows) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--json", help="the folder for the page's subtitles-TAG.json")
    parser.add_argument("--js", help="the guide's table: each language's label")
    parser.add_argument("--cpp", help="the lines that each language subtitles, for C++")
    parser.add_argument("languages", nargs="+", help="one file a language")
    options = parser.parse_args()
    languages = load(options.languages)
    if options.json:
        for tag, (_, lines) in languages.items():
            with open(os.path.join(options.json, f"subtitles-{tag}.json"), "w",
                      encoding="utf-8") as f:
                json.dump(keyed(lines, tag), f, ensure_ascii=False, separators=(",", ":"))
    if options.js:
        labels = {tag: label for tag, (label, _) in languages.items()}
        with open(options.js, "w", encoding="utf-8") as f:
            f.write("// Made by src/words/subtitles.py from src/words/subtitles/*.tsv.\n"
                    f"const BOLTOMOZG_SUBTITLES = {json.dumps(labels, ensure_ascii=False)};\n")
    if options.cpp:
        with open(options.cpp, "w", encoding="utf-8") as f:
            f.write(cpp(languages))


if __name__ == "__main__":
    main()
