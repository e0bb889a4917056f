"""The key table: the button that a key presses on each button set in each
language of the boxes that the program draws itself.

tests/keys.tsv names its keys by what they are on a box ("letter:Cancel");
made with the tables of words, they become the keys of every language, into
the table that the tests read (load):

    key_table.py --out build/PRESET/tests/keys.tsv tests/keys.tsv src/words/*.tsv
"""
import argparse
import sys

import boxmodel
import tsv
import words
from wordtables import key_letter as lower, marked_letter

# The sets' values in the style word by their buttons' names joined: "OKCancel".
SETS = {boxmodel.set_name(kind): kind for kind in boxmodel.BUTTON_SETS}
KINDS = ("letter", "LETTER", "shared", "initial", "INITIAL", "taken", "plain", "foreign")


def load(path):
    """The rows of a made table as (button set, language, key, button), the
    button by its English name and None where the box stays; the button set
    as conversation_table's BUTTON_SETS names it joined ("OKCancel")."""
    return [(button_set, language, key, None if button == "-" else button)
            for _, (button_set, language, key, button) in tsv.rows(path)]


def rules(path):
    """The rows of tests/keys.tsv as (button set, key, button); exits at a
    row that names what its set does not have."""
    found = []
    for number, fields in tsv.rows(path):
        button_set, key, button = (fields + ["", "", ""])[:3]
        kind, _, named = key.partition(":")
        buttons = boxmodel.BUTTON_SETS[SETS[button_set]] if button_set in SETS else ()
        known = (len(fields) == 3 and buttons
                 and (key in ("Enter", "Esc") or (kind in KINDS and named in buttons))
                 and (button in buttons or button in ("-", "owner")))
        if not known:
            sys.exit(f"{path}:{number}: {fields!r} is no button set, key and button")
        found.append((button_set, key, button))
    return found


def upper(letter):
    """A letter in upper case; None where it has none of one character."""
    made = letter if letter.isupper() else letter.upper()
    return made if len(made) == 1 and made != lower(made) else None


class Box:
    """A box of a button set in one language: its buttons' own letters and
    English initials, in lower case."""

    def __init__(self, kind, labels, english):
        self.kind, self.labels = kind, labels[kind]
        buttons = boxmodel.BUTTON_SETS[kind]
        self.marked = {button: marked_letter(self.labels[button]) for button in buttons}
        self.english = {button: marked_letter(english[kind][button]) for button in buttons}
        self.own = {button: lower(letter) for button, letter in self.marked.items()}
        self.initials = {button: lower(letter) for button, letter in self.english.items()}
        # A letter's button: the first that marks it, from the focused one
        # on, and a box opens with the first focused.
        self.owner = {}
        for button, letter in self.own.items():
            self.owner.setdefault(letter, button)
        self.keys = set(self.own.values()) | set(self.initials.values())

    def key(self, kind, button, languages):
        """The key that KIND names for BUTTON (keys.tsv's header); None
        where the box has none such."""
        own, initial = self.own[button], self.initials[button]
        taken = self.owner.get(initial, button) != button
        shared = self.owner[own] != button
        if kind == "letter":
            return None if shared else own
        if kind == "LETTER":
            return None if shared else upper(self.marked[button])
        if kind == "shared":
            return own if shared else None
        if kind == "initial":
            return None if taken else initial
        if kind == "INITIAL":
            return None if taken else upper(self.english[button])
        if kind == "taken":
            return initial if taken else None
        if kind == "plain":
            shown = self.labels[button].replace("&", "", 1)
            return next((lower(c) for c in reversed(shown)
                         if c.isalpha() and lower(c) not in self.keys), None)
        # foreign: the languages after this one, then those before it.
        at = next(i for i, (_, labels) in enumerate(languages)
                  if labels[self.kind] is self.labels)
        others = (lower(marked_letter(labels[self.kind][button]))
                  for _, labels in languages[at + 1:] + languages[:at])
        return next((letter for letter in others if letter not in self.keys), None)


def made(rows, languages):
    """Every row of ROWS in every language of LANGUAGES (words.load's):
    (button set, language tag, key, button), the button None for none."""
    table = []
    for words_of, labels in languages:
        for button_set, key, button in rows:
            box = Box(SETS[button_set], labels, languages[0][1])
            kind, _, named = key.partition(":")
            typed = box.key(kind, named, languages) if named else key
            if typed is not None:
                pressed = box.owner.get(typed.lower()) if button == "owner" else button
                table.append((button_set, words_of["tag"], typed, pressed))
    return table


def write(path, table):
    seen = {}
    for button_set, tag, key, button in table:
        if seen.setdefault((button_set, tag, key), button) != button:
            sys.exit(f"key_table.py: {key!r} on {button_set} in {tag} presses both "
                     f"{seen[(button_set, tag, key)]} and {button}")
    with open(path, "w", encoding="utf-8") as f:
        f.write("# Made by tests/support/key_table.py from tests/keys.tsv and the tables of\n"
                "# words: edit those.\n")
        done = set()
        for row in table:
            if row[:3] not in done:
                done.add(row[:3])
                f.write("\t".join(field or "-" for field in row) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="the table to write")
    parser.add_argument("rules", help="tests/keys.tsv")
    parser.add_argument("languages", nargs="+", help="the tables of words, src/words/*.tsv")
    options = parser.parse_args()
    write(options.out, made(rules(options.rules), words.load(options.languages)))


if __name__ == "__main__":
    main()
