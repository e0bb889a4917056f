"""The tables of the boxes' words (src/words/TAG.tsv) as words.py itself
reads them, and the users of tests/languages.tsv: what the tests of every
face expect the boxes to say."""
import csv
import glob
import os

import words

# The settings of a Linux session that choose the boxes' language.
SETTINGS = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")


def tables(folder):
    """Every table in FOLDER by its tag: (its words by key, its labels with
    the & before each letter key)."""
    paths = sorted(glob.glob(os.path.join(folder, "*.tsv")))
    return {table["tag"]: (table, marked) for table, marked in words.load(paths)}


def users(path):
    """The rows of tests/languages.tsv as (the Linux settings, None for an
    unset one; the browser's list of languages; the tag of the table that
    the boxes speak)."""
    with open(path, encoding="utf-8") as f:
        rows = list(csv.DictReader((line for line in f if not line.startswith("#")),
                                   delimiter="\t"))
    return [({name: None if row[name] == "-" else row[name] for name in SETTINGS},
             row["browser"], row["tag"]) for row in rows]
