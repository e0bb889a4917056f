"""The key table, tests/keys.tsv: the button that a key presses on each
button set in each language of the boxes that the program draws itself."""


def load(path):
    """The rows as (button set, language, key, button), the button by its
    English name and None where the box stays; the button set as
    conversation_table's BUTTON_SETS names it joined ("OKCancel")."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            button_set, language, key, button = line.rstrip("\n").split("\t")
            rows.append((button_set, language, key, None if button == "-" else button))
    return rows
