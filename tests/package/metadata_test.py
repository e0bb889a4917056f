#!/usr/bin/python3
"""What desktops, software centres and man read of the program: the desktop
entry and the AppStream metadata as the build writes them, and the manual,
each valid and saying in English and in Russian what it must; the entry and
the metadata, read as desktops (GLib) and software centres (AppStream) read
them, say what the program is in the language of each table of words
(src/words), in that table's own locale.

    metadata_test.py SOURCE_DIR BUILD_DIR
"""
import os
import re
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree
from xml.sax.saxutils import escape

import gi

import wordtables

gi.require_version("AppStream", "1.0")
from gi.repository import AppStream, Gio, GLib  # noqa: E402 (after the versions it needs)

SOURCE = sys.argv.pop(1) if len(sys.argv) > 1 else "."
BUILD = sys.argv.pop(1) if len(sys.argv) > 1 else "build/linux"
RES = os.path.join(SOURCE, "res")
ENTRY = os.path.join(BUILD, "boltomozg.desktop")
METAINFO_ID = "io.github.boltomozg.boltomozg"
METAINFO = os.path.join(BUILD, f"{METAINFO_ID}.metainfo.xml")
LANG = "{http://www.w3.org/XML/1998/namespace}lang"
CYRILLIC = re.compile("[а-яё]", re.I)
TABLES = [table for table, _ in wordtables.tables(os.path.join(SOURCE, "src", "words")).values()]


def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL,
                          **kwargs)


class DesktopEntry(unittest.TestCase):
    def setUp(self):
        with open(ENTRY, encoding="utf-8") as f:
            self.fields = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)

    def test_it_is_valid(self):
        done = run("desktop-file-validate", ENTRY)
        self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))

    def test_names_and_words_in_both_languages(self):
        self.assertEqual(self.fields["Name"], "Boltomozg")
        self.assertEqual(self.fields["Name[ru]"], "Болтомозг")
        for key in ("GenericName", "Comment", "Keywords"):
            english, russian = self.fields[key], self.fields[f"{key}[ru]"]
            self.assertRegex(english, r"^[\x20-\x7e]+$", f"{key}: English")
            self.assertRegex(russian, CYRILLIC, f"{key}[ru]: Russian")
            for text in (english, russian):
                self.assertNotIn("Windows", text, f"{key}: a Linux desktop's entry")
        for key in ("Keywords", "Keywords[ru]"):
            self.assertGreater(len(self.fields[key].rstrip(";").split(";")), 1, key)

    def test_filed_with_the_small_amusements(self):
        self.assertEqual(self.fields["Categories"].rstrip(";").split(";"), ["Game", "Amusement"])

    def test_each_table_says_what_it_is_in_its_locale(self):
        entry = GLib.KeyFile()
        entry.load_from_file(ENTRY, GLib.KeyFileFlags.KEEP_TRANSLATIONS)
        self.assertTrue(TABLES)
        for table in TABLES:
            with self.subTest(language=table["tag"]):
                self.assertEqual(entry.get_locale_string("Desktop Entry", "Comment",
                                                         table["locale"]), table["summary"])
        english = next(table for table in TABLES if table["tag"] == "en")
        self.assertEqual(self.fields["Comment"], english["summary"], "no language asked")


class Metainfo(unittest.TestCase):
    def setUp(self):
        self.root = ElementTree.parse(METAINFO).getroot()

    def test_it_validates_without_a_remark(self):
        done = run("appstreamcli", "validate", "--no-net", "--pedantic", METAINFO)
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertEqual(done.stdout.strip(), "✔ Validation was successful.")

    def test_what_a_software_centre_shows(self):
        self.assertEqual(self.root.get("type"), "desktop-application")
        self.assertEqual(self.root.findtext("id"), METAINFO_ID)
        for tag in ("name", "summary", "description/p"):
            texts = {element.get(LANG): element.text for element in self.root.findall(tag)}
            if tag == "name":
                self.assertEqual(set(texts), {None, "ru"}, tag)
            else:
                self.assertEqual(len(texts), len(TABLES), f"{tag}: one for each table")
            self.assertNotRegex(texts[None], CYRILLIC, f"{tag}: English")
            self.assertRegex(texts["ru"], CYRILLIC, f"{tag}: Russian")
        self.assertEqual(self.root.findtext("name[@{http://www.w3.org/XML/1998/namespace}lang]"),
                         "Болтомозг")
        # No address that nothing publishes: the program has no site.
        with open(METAINFO, encoding="utf-8") as f:
            self.assertNotRegex(f.read(), r"\b(https?|ftp)://")
        self.assertEqual(self.root.find("content_rating").get("type"), "oars-1.1")

    def test_each_table_says_what_it_is_in_its_locale(self):
        # A software centre in a locale asks for one of its names, most exact
        # first, without the charset (GLib's variants of it), and AppStream
        # falls back to the untranslated text where it has none of that name.
        read = AppStream.Metadata()
        read.set_locale("ALL")
        read.parse_file(Gio.File.new_for_path(METAINFO), AppStream.FormatKind.XML)
        component = read.get_component()
        component.set_active_locale("C")
        untranslated = component.get_summary(), component.get_description()
        # The languages that the template describes itself (None: English).
        template = ElementTree.parse(os.path.join(RES, f"{METAINFO_ID}.metainfo.xml.in"))
        described = {p.get(LANG) or "en" for p in template.getroot().findall("description/p")}
        for table in TABLES:
            with self.subTest(language=table["tag"]):
                shown = untranslated
                for name in GLib.get_locale_variants(table["locale"]):
                    if "." in name:
                        continue
                    component.set_active_locale(name)
                    shown = component.get_summary(), component.get_description()
                    if shown != untranslated:
                        break
                summary, description = shown
                self.assertEqual(summary, table["summary"])
                # Where the template has no paragraph of its language, its summary.
                if described.isdisjoint(GLib.get_locale_variants(table["locale"])):
                    self.assertEqual(description.strip(), f"<p>{escape(table['summary'])}</p>")

    def test_it_launches_the_entry_that_is_installed(self):
        launchable = self.root.find("launchable[@type='desktop-id']")
        self.assertEqual(launchable.text, os.path.basename(ENTRY))
        self.assertEqual(self.root.findtext("provides/binary"), "boltomozg")


class Manual(unittest.TestCase):
    def test_it_renders_without_a_warning_and_tells_what_it_must(self):
        page = run("man", "--warnings", "-l", os.path.join(RES, "boltomozg.6"),
                   env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
        self.assertEqual((page.returncode, page.stderr), (0, ""))
        sections = re.findall(r"^([A-Z][A-Z ]+)$", page.stdout, re.M)
        self.assertEqual(sections, ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS",
                                    "EXIT STATUS", "ENVIRONMENT"])
        text = re.sub(r"\s+", " ", page.stdout)
        for words in ("/?, /help", "Desktop boxes", "Terminal boxes", "Enter", "Esc",
                      "0 The conversation", "217 The program failed", "“Error”"):
            self.assertIn(words, text)

    def test_the_russian_one_renders_and_names_the_same_things(self):
        pages = {}
        for language, path in (("en", "boltomozg.6"), ("ru", "ru/boltomozg.6")):
            # Wide, so that no name is broken at a line's end.
            page = run("man", "--warnings", "-l", os.path.join(RES, path),
                       env=dict(os.environ, MANWIDTH="1000", LC_ALL="C.UTF-8"))
            self.assertEqual((page.returncode, page.stderr), (0, ""), language)
            pages[language] = page.stdout
        self.assertEqual(re.findall(r"^[А-ЯЁ][А-ЯЁ ]+$", pages["ru"], re.M),
                         ["ИМЯ", "СИНТАКСИС", "ОПИСАНИЕ", "ПАРАМЕТРЫ", "КЛАВИШИ",
                          "КОД ЗАВЕРШЕНИЯ", "ОКРУЖЕНИЕ"])
        # The same options, keys, codes and variables.
        names = r"/\?|/help|\b(?:[A-Z][A-Z_]{2,}|Ctrl\+\w|Enter|Esc|Tab|0|217)\b"
        for language, page in pages.items():
            body = re.sub(r"^\S.*$", "", page, flags=re.M)  # no headings
            pages[language] = sorted(set(re.findall(names, body)))
        self.assertEqual(pages["ru"], pages["en"])


if __name__ == "__main__":
    unittest.main()
