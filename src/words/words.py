#!/usr/bin/python3
"""The table of the boxes' words, from one file a language (LANGUAGE.tsv
here, English first), for the C++ boxes and for the page's dialog:

    words.py --cpp words.inc --js words.js en.tsv ru.tsv

Every label gets its letter key by one rule: the letter that its & marks,
as the Windows boxes mark it; where a label has none, its first letter or
digit that no button before it on the box took. The table holds each label
with its &, so no box chooses a key of its own."""
import argparse
import json
import sys

RESULTS = ["OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"]  # IDOK = 1 to IDNO = 7
ICONS = ["stop", "question", "exclamation", "information"]  # MB_ICONSTOP >> 4 = 1 to 4
# The button sets' buttons left to right, as BUTTONSOF in src/messagebox.h.
BUTTON_SETS = [["OK"], ["OK", "Cancel"], ["Abort", "Retry", "Ignore"], ["Yes", "No"]]
KEYS = ["tag", *RESULTS, *ICONS, "keys", "close"]


def read(path):
    words = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.startswith("#") or not line.strip():
                continue
            key, _, text = line.rstrip("\n").partition("\t")
            if key not in KEYS or key in words or not text:
                sys.exit(f"{path}:{number}: {line.strip()!r} is no new key with its words")
            words[key] = text
    missing = [key for key in KEYS if key not in words]
    if missing:
        sys.exit(f"{path}: no words for {', '.join(missing)}")
    return words


def marked(words, path):
    """The labels with the letter key of each marked by its &."""
    labels = {}
    for buttons in BUTTON_SETS:
        taken = set()
        for result in buttons:
            label = words[result].replace("&", "", 1)
            at = words[result].find("&")
            if at < 0:
                at = next((i for i, c in enumerate(label) if c.isalnum() and c.lower() not in taken),
                          None)
                if at is None:
                    sys.exit(f"{path}: {label!r} has no letter left for a key")
            letter = label[at].lower()
            if letter in taken:
                sys.exit(f"{path}: {words[result]!r} takes {letter!r}, which a button before it has")
            taken.add(letter)
            shown = label[:at] + "&" + label[at:]
            if labels.setdefault(result, shown) != shown:
                sys.exit(f"{path}: {result} gets two letter keys")
    return labels


def cpp(languages):
    def string(text):
        return json.dumps(text, ensure_ascii=False)
    lines = ["// Made by src/words/words.py from src/words/*.tsv: edit those."]
    for words, labels in languages:
        fields = [string(words["tag"]),
                  "{" + ", ".join(['""'] + [string(labels[r]) for r in RESULTS]) + "}",
                  "{" + ", ".join(['""'] + [string(words[i]) for i in ICONS]) + "}",
                  string(words["keys"]), string(words["close"])]
        lines.append("{" + ", ".join(fields) + "},")
    return "\n".join(lines) + "\n"


def js(languages):
    table = {words["tag"]: {"buttons": {str(r): labels[name] for r, name in enumerate(RESULTS, 1)},
                            "icons": {i: words[i] for i in ICONS}, "close": words["close"]}
             for words, labels in languages}
    return ("// Made by src/words/words.py from src/words/*.tsv: edit those.\n"
            f"const BOLTOMOZG_WORDS = {json.dumps(table, ensure_ascii=False, indent=2)};\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cpp", help="the C++ table to write")
    parser.add_argument("--js", help="the page's table to write")
    parser.add_argument("languages", nargs="+", help="one file a language, English first")
    options = parser.parse_args()
    languages = []
    for path in options.languages:
        words = read(path)
        languages.append((words, marked(words, path)))
    for out, make in ((options.cpp, cpp), (options.js, js)):
        if out:
            with open(out, "w", encoding="utf-8") as f:
                f.write(make(languages))


if __name__ == "__main__":
    main()
