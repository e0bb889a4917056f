#!/usr/bin/python3
"""The version is written once, as the executable's FileVersion in
res/version.txt; the build, the Debian changelog, the AppStream release and the
manual agree with it, and the changelog's date is the release's.

    version_test.py SOURCE_DIR BUILD_DIR
"""
import os
import re
import subprocess
import sys
import time
import unittest
import xml.etree.ElementTree as ElementTree

SOURCE, BUILD = sys.argv[1:3] if len(sys.argv) > 2 else (".", "build/linux")
del sys.argv[1:3]


def read(path):
    with open(os.path.join(SOURCE, path), encoding="utf-8") as f:
        return f.read()


def changelog(field):
    return subprocess.run(["dpkg-parsechangelog", "-l", os.path.join(SOURCE, "debian/changelog"),
                           "-S", field], check=True, capture_output=True,
                          text=True).stdout.strip()


class Version(unittest.TestCase):
    def test_every_place_agrees_with_the_version_strings(self):
        strings = dict(line.split("\t", 1) for line in read("res/version.txt").splitlines()
                       if "\t" in line and not line.startswith("#"))
        numbers = strings["FileVersion"].split(".")
        self.assertEqual(len(numbers), 4, strings["FileVersion"])
        self.assertEqual(numbers[3], "0", "a release's fourth number is 0")
        release = ".".join(numbers[:3])  # 2.6.0: the version of the package

        with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
            project = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", f.read(), re.M)[1]
        metainfo = ElementTree.parse(os.path.join(
            SOURCE, "res/io.github.boltomozg.boltomozg.metainfo.xml.in")).getroot()
        newest = metainfo.find("releases/release")
        manual, russian = (re.search(r'^\.TH BOLTOMOZG 6 (\S+) "Boltomozg (\S+)"', read(page), re.M)
                           for page in ("res/boltomozg.6", "res/ru/boltomozg.6"))
        date = time.strftime("%Y-%m-%d", time.gmtime(int(changelog("Timestamp"))))
        for what, found, wanted in (
                ("ProductVersion", strings["ProductVersion"], ".".join(numbers[:2])),
                ("CMake's project version", project, strings["FileVersion"]),
                ("debian/changelog's upstream version", changelog("Version").rsplit("-", 1)[0],
                 release),
                ("the AppStream release", newest.get("version"), release),
                ("the AppStream release's date", newest.get("date"), date),
                ("the manual's version", manual[2], release),
                ("the manual's date", manual[1], date),
                ("the Russian manual's version", russian[2], release),
                ("the Russian manual's date", russian[1], date)):
            self.assertEqual(found, wanted, what)


if __name__ == "__main__":
    unittest.main()
