#!/usr/bin/python3
"""What the program is, in every language of the tables of words (each
table's `summary`, which the page shows from its own table of words,
words.py), written where desktops, software centres and browsers read it:
the desktop entry's Comment, the AppStream metadata's summary (and
description, for a language that the template describes in no paragraph),
and the page's manifest, in English.

    described.py --desktop res/boltomozg.desktop.in OUT \
        --metainfo res/io.github.boltomozg.boltomozg.metainfo.xml.in OUT \
        --manifest page/manifest.webmanifest OUT en.tsv ru.tsv ...

A template holds @COMMENT@ (a line of its own), <!-- @SUMMARY@ --> and
<!-- @DESCRIPTION@ --> (each a line of its own, indented as the elements
that take its place), or "@SUMMARY@" (a JSON string)."""
import argparse
import json
import re
import sys
from xml.sax.saxutils import escape

import words

# A script subtag as desktops and software centres name it in a locale's
# modifier (sr@latin).
SCRIPTS = {"Latn": "latin", "Cyrl": "cyrillic"}
XML_LANG = re.compile(r'<p xml:lang="([^"]+)"')


def locale_name(tag):
    """The name of a table's language as desktop entries and AppStream's
    xml:lang name it, the way of glibc's locales: zh_CN, sr@latin."""
    language, *subtags = tag.split("-")
    region = script = ""
    for subtag in subtags:
        if len(subtag) == 4 and subtag in SCRIPTS:
            script = "@" + SCRIPTS[subtag]
        elif len(subtag) in (2, 3):
            region = "_" + subtag.upper()
        else:
            sys.exit(f"described.py: no locale's name for {tag!r}")
    return language + region + script


def lines(languages):
    """Each table's line by its tag, English first."""
    return {table["tag"]: table["summary"] for table, _ in languages}


def others(summaries):
    """The lines of the languages other than English, by their locale's name."""
    return [(locale_name(tag), line) for tag, line in summaries.items() if tag != "en"]


def in_place(text, marker, made, path):
    """The template with MARKER's line (indented) replaced by the lines MADE
    gives for its indentation."""
    found = re.search(rf"^([ \t]*){re.escape(marker)}\n", text, re.M)
    if not found or text.count(marker) != 1:
        sys.exit(f"{path}: not one line {marker}")
    return text[:found.start()] + "".join(made(found[1])) + text[found.end():]


def desktop(template, summaries, path):
    def comment(line):
        # A desktop entry's value escapes only its backslashes here: a line holds
        # no line break.
        return line.replace("\\", "\\\\")
    # The template's own notes, above the group, are not the entry's.
    text = re.sub(r"\A(#.*\n)+", "", template)
    return in_place(text, "@COMMENT@", lambda indent: [f"Comment={comment(summaries['en'])}\n"] + [
        f"Comment[{name}]={comment(line)}\n" for name, line in others(summaries)], path)


def metainfo(template, summaries, path):
    def summary(indent):
        return [f"{indent}<summary>{escape(summaries['en'])}</summary>\n"] + [
            f'{indent}<summary xml:lang="{name}">{escape(line)}</summary>\n'
            for name, line in others(summaries)]

    def description(indent):
        return [f'{indent}<p xml:lang="{name}">{escape(line)}</p>\n'
                for name, line in others(summaries) if name not in described]
    described = set(XML_LANG.findall(template))
    text = in_place(template, "<!-- @SUMMARY@ -->", summary, path)
    return in_place(text, "<!-- @DESCRIPTION@ -->", description, path)


def manifest(template, summaries, path):
    if template.count('"@SUMMARY@"') != 1:
        sys.exit(f'{path}: not one "@SUMMARY@"')
    return template.replace('"@SUMMARY@"', json.dumps(summaries["en"], ensure_ascii=False))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option, kind in (("--desktop", desktop), ("--metainfo", metainfo),
                         ("--manifest", manifest)):
        parser.add_argument(option, nargs=2, metavar=("TEMPLATE", "OUT"), default=None,
                            help=f"the {kind.__name__} to write from its template")
    parser.add_argument("languages", nargs="+", help="one file a language")
    options = parser.parse_args()
    summaries = lines(words.load(options.languages))
    for kind in (desktop, metainfo, manifest):
        paths = getattr(options, kind.__name__)
        if paths:
            template, out = paths
            with open(template, encoding="utf-8") as f:
                text = kind(f.read(), summaries, template)
            with open(out, "w", encoding="utf-8") as f:
                f.write(text)


if __name__ == "__main__":
    main()
