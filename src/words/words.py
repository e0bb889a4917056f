#!/usr/bin/python3
"""The table of the boxes' words, from one file a language (LANGUAGE.tsv
here; English comes first, the language for any other), for the C++ boxes
and for the page:

    words.py --cpp words.inc --js words.js en.tsv ru.tsv

A file holds a row for every key of KEYS (and may add `also`, the other
names that its language answers to: "zh zh-Hans" for zh-CN). Its labels are
those that the Windows boxes show in that language, & included.

Every label gets its letter key on each box by one rule: the letter that
its & marks, as the Windows boxes mark it; where a label has none, its first
letter or digit that no button before it on the box took, so that the same
label may have another letter on another button set (Russian Cancel: О&тмена
after ОК, &Отмена where no button before it takes О). The table holds the
labels box by box, each button set's buttons with their &, so no box chooses
a key of its own. Windows' own letters may repeat on a box (Croatian Abort
and Retry both mark P); there the letter presses the first button from the
focused one on that marks it, as Wine's boxes do."""
import argparse
import json
import re
import sys

import boxmodel
import tsv

# The buttons by result; the icons by the style word's icon, MB_ICONSTOP >>
# 4 = 1 on; the button sets by their value in the style word, each with its
# buttons left to right: all as src/messagebox.h defines them. BOXWORDS
# (words.h) holds its icon words by those numbers, which must therefore run
# on from 1, and its labels by button set and button, as BUTTONSETS has them.
RESULTS = list(boxmodel.RESULTS)
ICONS = list(boxmodel.ICONS.values())
BUTTON_SETS = boxmodel.BUTTON_SETS
if [icon >> 4 for icon in boxmodel.ICONS] != list(range(1, len(ICONS) + 1)):
    sys.exit("words.py: the icons of src/messagebox.h no longer run on from 1")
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
# The languages of private use (qaa to qtz), with anything after them.
PRIVATE = re.compile(r"^q[a-t][a-z]([-_.@]|$)")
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
    """The labels of every button set, by set and button, each with its
    letter key on that set's box marked by its &."""
    labels = {}
    for kind, buttons in BUTTON_SETS.items():
        box = labels[kind] = {}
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
            box[result] = label[:at] + "&" + label[at:]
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
            # The tests name a language that has no table by a private-use
            # tag, which none may take.
            if PRIVATE.match(name):
                sys.exit(f"words.py: {words['tag']} answers to {name!r}, a private-use tag")
            if seen.setdefault(name, words["tag"]) != words["tag"]:
                sys.exit(f"words.py: {name!r} names both {seen[name]} and {words['tag']}")
    return languages


def cpp(languages):
    def string(text):
        return json.dumps(text, ensure_ascii=False)

    def row(kind, box):
        """A button set's labels: its value, then its buttons' left to right."""
        labels = ", ".join(string(label) for label in box.values())
        return f"{{{kind:#x}, {{{labels}}}}}"
    lines = ["// Made by src/words/words.py from src/words/*.tsv: edit those."]
    for words, labels in languages:
        fields = [string(words["tag"]), string(" ".join(names(words))),
                  "true" if words["direction"] == "rtl" else "false",
                  "{" + ", ".join(row(kind, box) for kind, box in labels.items()) + "}",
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
                            "buttons": {str(kind): {str(boxmodel.RESULTS[name]): label
                                                    for name, label in box.items()}
                                        for kind, box in labels.items()},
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
