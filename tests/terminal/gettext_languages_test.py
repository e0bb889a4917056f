#!/usr/bin/python3
"""The language that the Linux program's boxes speak, chosen from a user's
settings (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), against the one that a
gettext program speaks with the same settings: the gettext command with a
catalogue of the test's own, made with msgfmt, whose translation in each
table's folders is the table's tag. Locales that the system lacks are built
for the test (glibc's aliases' too), but for those meant to be lacked.

    gettext_languages_test.py PROBE WORDS_FOLDER"""
import os
import subprocess
import sys
import tempfile
import unittest

import locales
import wordtables

HERE = os.path.dirname(os.path.abspath(__file__))
USERS = os.path.join(HERE, "..", "languages.tsv")
PROBE, WORDS = sys.argv[1:3] if len(sys.argv) > 2 else (
    "build/linux/tests/terminal/userwords_probe", os.path.join(HERE, "..", "..", "src", "words"))
del sys.argv[1:3]
# glibc's aliases of locale names, which setlocale and gettext both expand.
ALIASES = "/usr/share/locale/locale.alias"
DOMAIN, MESSAGE = "boltomozg-languages", "language"
TIMEOUT = 20
# Settings that gettext reads in its own way, each with the table that it
# chooses: LANGUAGE's list up to an entry C or POSIX, without the locale's
# name after it; glibc's aliases in every name; a locale that the system
# lacks in any category, which leaves the C locale.
CASES = [
    ({"LANGUAGE": "C:de", "LANG": "de_DE.UTF-8"}, "en"),
    ({"LANGUAGE": "POSIX:de", "LANG": "de_DE.UTF-8"}, "en"),
    ({"LANGUAGE": "xx:C:de", "LANG": "de_DE.UTF-8"}, "en"),
    ({"LANGUAGE": "xx:de:POSIX:fr", "LANG": "en_US.UTF-8"}, "de"),
    ({"LANGUAGE": "c:de", "LANG": "en_US.UTF-8"}, "de"),
    ({"LANGUAGE": "C.UTF-8:de", "LANG": "en_US.UTF-8"}, "de"),
    ({"LANGUAGE": "de_XX", "LANG": "en_US.UTF-8"}, "de"),
    ({"LANGUAGE": "xx", "LANG": "de_DE.UTF-8"}, "en"),
    ({"LANGUAGE": ":", "LANG": "de_DE.UTF-8"}, "en"),
    ({"LANGUAGE": "", "LANG": "de_DE.UTF-8"}, "de"),
    ({"LANGUAGE": "de", "LANG": "C.UTF-8"}, "de"),
    ({"LANGUAGE": "de", "LC_ALL": "C.UTF-8", "LANG": "xx_YY.UTF-8"}, "de"),
    ({"LANGUAGE": "de", "LC_MESSAGES": "POSIX", "LANG": "fr_FR.UTF-8"}, "en"),
    ({"LANGUAGE": ":".join(["xx_YY"] * 300 + ["uk", "de"]), "LANG": "ru_RU.UTF-8"}, "uk"),
    ({"LANG": "german"}, "de"),
    ({"LANG": "GERMAN"}, "de"),
    ({"LANG": "russian"}, "ru"),
    ({"LC_MESSAGES": "russian", "LANG": "de_DE.UTF-8"}, "ru"),
    ({"LC_ALL": "hebrew"}, "he"),
    ({"LANG": "no_NO"}, "nb"),
    ({"LANGUAGE": "german", "LANG": "en_US.UTF-8"}, "de"),
    ({"LANGUAGE": "xx:russian", "LANG": "en_US.UTF-8"}, "ru"),
    ({"LANGUAGE": "japanese.euc:de", "LANG": "en_US.UTF-8"}, "ja"),
    ({"LANGUAGE": "deutsch", "LANG": "fr_FR.UTF-8"}, "de"),
    ({"LANG": "de_XX.UTF-8"}, "en"),
    ({"LANGUAGE": "de", "LANG": "xx_YY.UTF-8"}, "en"),
    ({"LANG": "de_DE.UTF-8", "LC_MESSAGES": "xx_YY.UTF-8"}, "en"),
    ({"LANG": "de_DE.UTF-8", "LC_CTYPE": "xx_YY"}, "en"),
    ({"LANGUAGE": "de", "LC_ALL": "de_XX.UTF-8", "LANG": "de_DE.UTF-8"}, "en"),
    ({"LANG": "ru", "LC_CTYPE": "C.UTF-8"}, "en"),
    ({"LANG": "de_DE.UTF-8@euro"}, "en"),
]


def aliases():
    """glibc's aliases, read as glibc reads them: the first two words of
    each line that is no comment, the alias in any case."""
    found = {}
    with open(ALIASES, encoding="latin-1") as f:
        for line in f:
            words = line.split()
            if len(words) >= 2 and not words[0].startswith("#"):
                found.setdefault(words[0].lower(), words[1])
    return found


def folder(name):
    """A name that a table answers to as gettext names a catalogue's folder
    (zh-hk as zh_HK, sr-latn as sr@latin); None for a script that it has no
    name for (zh-hant)."""
    language, *subtags = name.lower().split("-")
    region = "".join(f"_{tag.upper()}" for tag in subtags if len(tag) != 4)
    scripts = [tag for tag in subtags if len(tag) == 4]
    if scripts not in ([], ["latn"]):
        return None
    return language + region + ("@latin" if scripts else "")


class GettextLanguages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="gettext-")
        # Each table's translation, in the folder of each name it answers to.
        for tag, (words, _) in wordtables.tables(WORDS).items():
            po = os.path.join(cls.folder.name, f"{tag}.po")
            with open(po, "w", encoding="utf-8") as f:
                f.write('msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\n'
                        f'msgid "{MESSAGE}"\nmsgstr "{tag}"\n')
            for name in filter(None, map(folder, [tag, *words.get("also", "").split()])):
                messages = os.path.join(cls.folder.name, "catalogue", name, "LC_MESSAGES")
                os.makedirs(messages)
                subprocess.run(["msgfmt", "-o", os.path.join(messages, f"{DOMAIN}.mo"), po],
                               check=True, timeout=TIMEOUT)
        # Every locale that a case names and glibc has, an alias's too.
        alias = aliases()
        wanted = set()
        for env, _ in cls.cases():
            for variable in ("LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"):
                name = alias.get((env.get(variable) or "").lower(), env.get(variable))
                if name and locales.listed(name):
                    wanted.add(name)
        cls.locales = locales.Locales(sorted(filter(None, map(locales.built, wanted))))

    @classmethod
    def tearDownClass(cls):
        cls.locales.close()
        cls.folder.cleanup()

    @staticmethod
    def cases():
        """The users of tests/languages.tsv and CASES, each with its table."""
        users = [({k: v for k, v in env.items() if v is not None}, tag)
                 for env, _, tag in wordtables.users(USERS)]
        return users + CASES

    def spoken(self, command, env):
        """What a command prints with only the user's settings."""
        environment = {k: v for k, v in os.environ.items()
                       if k not in wordtables.SETTINGS and not k.startswith("LC_")}
        environment.update(env, TEXTDOMAINDIR=os.path.join(self.folder.name, "catalogue"),
                           **self.locales.env)
        done = subprocess.run(command, env=environment, capture_output=True, text=True,
                              timeout=TIMEOUT)
        self.assertEqual((done.returncode, done.stderr), (0, ""), command)
        return done.stdout.strip()

    def test_the_language_is_gettexts(self):
        for env, tag in self.cases():
            with self.subTest(**env):
                said = self.spoken(["gettext", "-d", DOMAIN, MESSAGE], env)
                gettexts = "en" if said == MESSAGE else said
                self.assertEqual(gettexts, tag, "gettext's own choice")
                self.assertEqual(self.spoken([PROBE], env), gettexts)


if __name__ == "__main__":
    unittest.main()
