"""The tables of the boxes' words (src/words/TAG.tsv) as words.py itself
reads them, and the users of tests/languages.tsv: what the tests of every
face expect the boxes to say."""
import glob
import os

import boxmodel
import tsv
import words

# The settings of a Linux session that choose the boxes' language.
SETTINGS = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")


def marked_letter(marked):
    """The letter that a label's & marks, as the label shows it."""
    return marked[marked.index("&") + 1]


def key_letter(letter):
    """A letter as the boxes take it for a key: in lower case, one
    character (the Turkish İ's is i)."""
    return letter.lower()[0]


class Table:
    """A language's table as the boxes show it: each button's label, and
    its letter key on each button set's box, which words.py gives every
    label there with an & (marked: set -> button -> label)."""

    def __init__(self, words, marked):
        self.tag, self.locale, self.direction = words["tag"], words["locale"], words["direction"]
        self.words, self.marked = words, marked

    def label(self, button):
        """The label as shown, the same on every box."""
        return self.words[button].replace("&", "", 1)

    def letter(self, button, style=None):
        """The letter as the label has it on a box of the style word; with
        none, on every button set that has the button, which must agree."""
        if style is not None:
            return marked_letter(self.marked[style & boxmodel.TYPEMASK][button])
        letters = {marked_letter(box[button]) for box in self.marked.values() if button in box}
        if len(letters) != 1:
            raise ValueError(f"{self.tag}: {button} has the letters {sorted(letters)} box by box; "
                             "name the box")
        return letters.pop()

    def __repr__(self):
        return self.tag


def tables(folder):
    """Every table in FOLDER by its tag: (its words by key, its labels by
    button set and button with the & before each letter key)."""
    paths = sorted(glob.glob(os.path.join(folder, "*.tsv")))
    return {table["tag"]: (table, marked) for table, marked in words.load(paths)}


def users(path):
    """The rows of tests/languages.tsv as (the Linux settings, None for an
    unset one; the browser's list of languages; the tag of the table that
    the boxes speak)."""
    header, *rows = (fields for _, fields in tsv.rows(path))
    rows = [dict(zip(header, fields)) for fields in rows]
    return [({name: None if row[name] == "-" else row[name] for name in SETTINGS},
             row["browser"], row["tag"]) for row in rows]
