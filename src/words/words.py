#!/usr/bin/python3
"""The table of the boxes' words, from one file a language (LANGUAGE.tsv
here; English comes first, the language for any other), for the C++ boxes
and for the page:

    words.py --cpp words.inc --js words.js en.tsv ru.tsv

A file holds a row for every key of KEYS (and may add `also`, the other
names that its language answers to: "zh zh-Hans" for zh-CN). Its labels are
those that the Windows boxes show in that language, & included.

Every label gets its letter key by one rule: the letter that its & marks,
as the Windows boxes mark it; where a label has none, its first letter or
digit that no button before it on the box took. The table holds each label
with its &, so no box chooses a key of its own. Windows' own letters may
repeat on a box (Croatian Abort and Retry both mark P); there the letter
presses the first button from the focused one on that marks it, as Wine's
boxes do."""
import argparse
import json
import re
import sys

import boxmodel
import tsv

# The buttons by result, IDOK = 1 on; the icons by the style word's icon,
# MB_ICONSTOP >> 4 = 1 on; the button sets' buttons left to right: all as
# src/messagebox.h defines them. BOXWORDS (words.h) holds its labels and icon
# words by those numbers, which must therefore run on from 1.
RESULTS = list(boxmodel.RESULTS)
ICONS = list(boxmodel.ICONS.values())
BUTTON_SETS = [list(buttons) for buttons in boxmodel.BUTTON_SETS.values()]
if (list(boxmodel.RESULTS.values()) != list(range(1, len(RESULTS) + 1))
        or [icon >> 4 for icon in boxmodel.ICONS] != list(range(1, len(ICONS) + 1))):
    sys.exit("words.py: the results and the icons of src/messagebox.h no longer run on from 1")
# The page's own words: loading, the end of a run, its failures, the About
# button, and below its title what the program is (summary: a line for those
# who read no Russian, which desktops and software centres show too,
# described.py).
PAGE_TEXTS = ["loading", "over", "ended", "again", "start", "about", "failed", "unloaded",
              "fromdisk", "summary"]
# tag: the language's tag (BCP 47); locale: a glibc locale of it, in which
# the labels were read; direction: ltr or rtl, as its boxes lay out buttons.
KEYS = ["tag", "locale", "direction", *RESULTS, *ICONS, "keys", "close", *PAGE_TEXTS]
OPTIONAL = ["also"]
# The command in the text for a page opened from disk, which the page sets as code.
COMMAND = re.compile(r"^([^{}]*)\{([^{}]+)\}([^{}]*)$")


def read(path):
    """A language's words by key; exits with the file's line on a fault."""
    words = {}
    for number, fields in tsv.rows(path):
        key, text = (fields + [""])[:2]
        if len(fields) != 2 or key not in KEYS + OPTIONAL or key in words or not text.strip():
            sys.exit(f"{path}:{number}: {fields!r} is no new key with its words")
        words[key] = text
    missing = [key for key in KEYS if key not in words]
    if missing:
        sys.exit(f"{path}: no words for {', '.join(missing)}")
    if words["direction"] not in ("ltr", "rtl"):
        sys.exit(f"{path}: direction is ltr or rtl, not {words['direction']!r}")
    if not COMMAND.match(words["fromdisk"]):
        sys.exit(f"{path}: fromdisk holds one {{command}}")
    return words


def names(words):
    """The lower-case names that the language answers to, its tag first."""
    return [words["tag"].lower(), *words.get("also", "").lower().split()]


def marked(words, path):
    """The labels with the letter key of each marked by its &."""
    labels = {}
    for buttons in BUTTON_SETS:
        taken, given = set(), set()  # the box's letters so far; those of them words.py gave
        for result in buttons:
            label = words[result].replace("&", "", 1)
            at = words[result].find("&")
            own = at >= 0
            if not own:
                free = (i for i, c in enumerate(label) if c.isalnum() and c.lower() not in taken)
                at = next(free, None)
                if at is None:
                    sys.exit(f"{path}: {label!r} has no letter left for a key")
            letter = label[at].lower()
            if own and letter in given:
                sys.exit(f"{path}: {words[result]!r} takes {letter!r}, which words.py gave an "
                         "earlier button")
            taken.add(letter)
            if not own:
                given.add(letter)
            shown = label[:at] + "&" + label[at:]
            if labels.setdefault(result, shown) != shown:
                sys.exit(f"{path}: {result} gets two letter keys")
    return labels


def load(paths):
    """Every language of the files as (words, marked labels), English first."""
    languages = []
    for path in paths:
        words = read(path)
        languages.append((words, marked(words, path)))
    languages.sort(key=lambda language: (language[0]["tag"] != "en", language[0]["tag"]))
    if not languages or languages[0][0]["tag"] != "en":
        sys.exit("words.py: no English words (en.tsv)")
    seen = {}
    for words, _ in languages:
        for name in names(words):
            if seen.setdefault(name, words["tag"]) != words["tag"]:
                sys.exit(f"words.py: {name!r} names both {seen[name]} and {words['tag']}")
    return languages


def cpp(languages):
    def string(text):
        return json.dumps(text, ensure_ascii=False)
    lines = ["// Made by src/words/words.py from src/words/*.tsv: edit those."]
    for words, labels in languages:
        fields = [string(words["tag"]), string(" ".join(names(words))),
                  "true" if words["direction"] == "rtl" else "false",
                  "{" + ", ".join(['""'] + [string(labels[r]) for r in RESULTS]) + "}",
                  "{" + ", ".join(['""'] + [string(words[i]) for i in ICONS]) + "}",
                  string(words["keys"]), string(words["close"])]
        lines.append("{" + ", ".join(fields) + "},")
    return "\n".join(lines) + "\n"


def js(languages):
    def page_texts(words):
        texts = {key: words[key] for key in PAGE_TEXTS}
        texts["fromdisk"] = list(COMMAND.match(words["fromdisk"]).groups())
        return texts
    table = {words["tag"]: {"names": names(words), "direction": words["direction"],
                            "buttons": {str(result): labels[name]
                                        for name, result in boxmodel.RESULTS.items()},
                            "icons": {i: words[i] for i in ICONS}, "close": words["close"],
                            "texts": page_texts(words)}
             for words, labels in languages}
    made = json.dumps(table, ensure_ascii=False, separators=(",", ":"))
    # A string that JSON.parse reads costs the page's first moments less than
    # the same table written as code, which the script's compiler would read.
    return ("// Made by src/words/words.py from src/words/*.tsv: edit those.\n"
            f"const BOLTOMOZG_WORDS = JSON.parse({json.dumps(made, ensure_ascii=False)});\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cpp", help="the C++ table to write")
    parser.add_argument("--js", help="the page's table to write")
    parser.add_argument("languages", nargs="+", help="one file a language")
    options = parser.parse_args()
    languages = load(options.languages)
    for out, make in ((options.cpp, cpp), (options.js, js)):
        if out:
            with open(out, "w", encoding="utf-8") as f:
                f.write(make(languages))


if __name__ == "__main__":
    main()
