"""Locales built for a test: localedef compiles them from the system's
sources (the locales package) into a temporary folder, and LOCPATH makes a
program look there before the system's own locale folder. A test has its
locales whether or not the machine has them installed; those it has are not
built again."""
import functools
import os
import subprocess
import tempfile

# glibc's list of the locales that it can build: a name and its charmap a line.
SUPPORTED = "/usr/share/i18n/SUPPORTED"
# The locales that glibc has without any files.
BUILT_IN = {"C": "ANSI_X3.4-1968", "POSIX": "ANSI_X3.4-1968", "C.UTF-8": "UTF-8",
            "C.utf8": "UTF-8"}

# A folder is named as glibc normalises a locale's name ("ru_RU.UTF-8" and
# "ru_RU.utf8" both find ru_RU.utf8); a name with no charset is the
# language's default one.
RUSSIAN = [("ru_RU.utf8", "ru_RU", "UTF-8"), ("ru_RU", "ru_RU", "ISO-8859-5"),
           ("ru_RU.koi8r", "ru_RU", "KOI8-R"), ("ru_RU.cp1251", "ru_RU", "CP1251")]


def normalized(codeset):
    """A charset's name as glibc files a locale under it: "UTF-8" as utf8,
    "ISO-8859-5" as iso88595, "8859-5" too."""
    plain = "".join(c.lower() for c in codeset if c.isalnum())
    return "iso" + plain if plain.isdigit() else plain


def parts(name):
    """A locale's name as language (with its territory), charset and
    modifier: "sr_RS.UTF-8@latin" as ("sr_RS", "UTF-8", "latin")."""
    base, _, modifier = name.partition("@")
    language, _, codeset = base.partition(".")
    return language, codeset, modifier


@functools.cache
def supported():
    """glibc's list: each locale's name and its charmap."""
    with open(SUPPORTED, encoding="utf-8") as f:
        return dict(line.split()[:2] for line in f if line.strip() and not line.startswith("#"))


def charmap(name):
    """The charmap of the locale `name`: its charset as glibc's list spells
    it, or the list's default one for a name without a charset."""
    if name in BUILT_IN:
        return BUILT_IN[name]
    language, codeset, modifier = parts(name)
    if not codeset:
        return supported()[name]
    for other, map_name in supported().items():
        same = parts(other)[::2] == (language, modifier)
        if same and normalized(map_name) == normalized(codeset):
            return map_name
    return codeset


def listed(name):
    """Whether glibc has the locale `name`: built in, or in its list (a
    charset by any spelling; a name without one as the list has it)."""
    if name in BUILT_IN:
        return True
    language, codeset, modifier = parts(name)
    if not codeset:
        return name in supported()
    return any(parts(other)[::2] == (language, modifier) and normalized(m) == normalized(codeset)
               for other, m in supported().items())


def charsets(name):
    """The names of the locales that glibc's list has for the language and
    modifier of `name`, each with its charset spelled out:
    "de_DE.ISO-8859-1", "de_DE.UTF-8"."""
    language, _, modifier = parts(name)
    at = "@" + modifier if modifier else ""
    return [f"{language}.{map_name}{at}" for other, map_name in supported().items()
            if parts(other)[::2] == (language, modifier)]


def built(name):
    """How localedef makes the locale `name`: (folder, source, charmap), the
    folder named as glibc looks for it; None for a built-in one."""
    if name in BUILT_IN:
        return None
    language, codeset, modifier = parts(name)
    at = "@" + modifier if modifier else ""
    folder = f"{language}.{normalized(codeset)}{at}" if codeset else name
    return folder, language + at, charmap(name)


def installed(folder, map_name):
    """Whether the system has the locale of that name, in that charmap."""
    done = subprocess.run(["locale", "charmap"], capture_output=True, text=True,
                          env={"LC_ALL": folder, "PATH": os.environ.get("PATH", "")})
    return normalized(done.stdout.strip()) == normalized(map_name)


class Locales:
    """The locales `wanted` ((folder, source, charmap) each) that the system
    lacks, built at once, a few at a time; `env` points a program at them.
    Removed on close()."""

    def __init__(self, wanted=RUSSIAN):
        self.folder = tempfile.TemporaryDirectory(prefix="locales-")
        self.env = {"LOCPATH": self.folder.name}
        missing = [w for w in dict.fromkeys(wanted) if not installed(w[0], w[2])]
        running, failed = [], []

        def finish(name, build):
            said = build.communicate()[0].decode(errors="replace")
            if build.returncode != 0:
                failed.append(f"{name}: {said}")

        # As many at once as there are processors: one takes up to 150 MB.
        for name, source, map_name in missing:
            if len(running) >= (os.cpu_count() or 1):
                finish(*running.pop(0))
            running.append((name, subprocess.Popen(
                ["localedef", "-i", source, "-f", map_name, os.path.join(self.folder.name, name)],
                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)))
        for name, build in running:
            finish(name, build)
        if failed:
            self.close()
            raise RuntimeError("localedef failed (the sources are in the locales package):\n"
                               + "\n".join(failed))

    def close(self):
        self.folder.cleanup()
