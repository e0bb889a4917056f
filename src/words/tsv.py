"""The project's tables of tab-separated text, read one way: Python's csv
with tabs between the fields and quotes as plain characters, lines that
start with # and blank lines left out."""
import csv


def rows(path):
    """Each row of the table at PATH as (its line number, its fields)."""
    with open(path, encoding="utf-8", newline="") as f:
        reader = csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE)
        for fields in reader:
            if fields and not fields[0].startswith("#") and "".join(fields).strip():
                yield reader.line_num, fields
