"""Locales built for a test: localedef compiles them from the system's
sources (the locales package) into a temporary folder, and LOCPATH makes a
program look there before the system's own locale folder. A test has its
locales whether or not the machine has them installed."""
import os
import subprocess
import tempfile

# A folder is named as glibc normalises a locale's name ("ru_RU.UTF-8" and
# "ru_RU.utf8" both find ru_RU.utf8); a name with no charset is the
# language's default one.
RUSSIAN = [("ru_RU.utf8", "ru_RU", "UTF-8"), ("ru_RU", "ru_RU", "ISO-8859-5"),
           ("ru_RU.koi8r", "ru_RU", "KOI8-R"), ("ru_RU.cp1251", "ru_RU", "CP1251")]


class Locales:
    """The locales `wanted` ((folder, source, charmap) each), built at once;
    `env` points a program at them. Removed on close()."""

    def __init__(self, wanted=RUSSIAN):
        self.folder = tempfile.TemporaryDirectory(prefix="locales-")
        self.env = {"LOCPATH": self.folder.name}
        builds = [(name, subprocess.Popen(
            ["localedef", "-i", source, "-f", charmap, os.path.join(self.folder.name, name)],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT))
            for name, source, charmap in wanted]
        failed = []
        for name, build in builds:
            said = build.communicate()[0].decode(errors="replace")
            if build.returncode != 0:
                failed.append(f"{name}: {said}")
        if failed:
            self.close()
            raise RuntimeError("localedef failed (the sources are in the locales package):\n"
                               + "\n".join(failed))

    def close(self):
        self.folder.cleanup()
