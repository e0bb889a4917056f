#!/usr/bin/python3
"""The Debian package installed, run and purged, leaving nothing behind.

    installed_test.py PACKAGE.deb SOURCE_DIR BUILD_DIR

Installs with apt-get and purges again: it is meant to run in a private
view of the system (privatesystem.py), where a Болтомозг that the machine
has installed is purged first and nothing it does reaches the machine.
"""
import os
import pty
import re
import shutil
import subprocess
import sys
import time
import unittest

from screen import Screen

DEB, SOURCE, BUILD = sys.argv[1:4] if len(sys.argv) > 3 else ("", ".", "build/linux")
del sys.argv[1:4]
PACKAGE = "boltomozg"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
MULTIARCH = subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], check=True,
                           capture_output=True, text=True).stdout.strip()
QT_MODULE = f"usr/lib/{MULTIARCH}/boltomozg/libboltomozg-qt.so"
TIMEOUT = 30
APT = ["apt-get", "-y", "-o", "DPkg::Lock::Timeout=60"]
APT_ENV = dict(os.environ, DEBIAN_FRONTEND="noninteractive")


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL,
                          **kwargs)


def version_string(key):
    with open(os.path.join(SOURCE, "res/version.txt"), encoding="utf-8") as f:
        return dict(line.rstrip("\n").split("\t", 1) for line in f if "\t" in line)[key]


def without_display():
    """The environment with no display, in a UTF-8 locale that every system has."""
    return dict({k: v for k, v in os.environ.items()
                 if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")
                 and not k.startswith("LC_")}, LANG="C.UTF-8")


def maps(pid):
    """The files in a process's memory map; none once it has ended."""
    try:
        with open(f"/proc/{pid}/maps") as f:
            return {line.split(maxsplit=5)[-1].strip() for line in f if "/" in line}
    except OSError:
        return set()


def installed_state():
    """dpkg's word for the package's state: 'not-installed' when it knows none."""
    done = run(["dpkg-query", "-W", "-f=${db:Status-Status}", PACKAGE])
    return done.stdout if done.returncode == 0 else "not-installed"


class Terminal(Screen):
    """A program on a fresh pseudo-terminal, with no display to use instead."""

    def __init__(self, *command):
        self.master, slave = pty.openpty()
        self.process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave,
                                        env=without_display(), start_new_session=True)
        os.close(slave)

    def wait(self):
        try:
            return self.process.wait(TIMEOUT)
        finally:
            os.close(self.master)


class Installed(unittest.TestCase):
    def test_installed_it_runs_and_purged_it_leaves_nothing(self):
        if installed_state() != "not-installed":  # the machine's own, here in private
            purged = run([*APT, "purge", PACKAGE], env=APT_ENV)
            self.assertEqual(purged.returncode, 0, purged.stdout + purged.stderr)
        self.assertEqual(installed_state(), "not-installed")
        try:
            done = run([*APT, "install", "--no-install-recommends", os.path.abspath(DEB)],
                       env=APT_ENV)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            self.check_installed()
        finally:
            purged = run([*APT, "purge", PACKAGE], env=APT_ENV)
        self.assertEqual(purged.returncode, 0, purged.stdout + purged.stderr)
        self.assertEqual(installed_state(), "not-installed")
        self.check_nothing_left()

    def check_installed(self):
        t = Terminal("/usr/games/boltomozg", "/help")
        t.expect("=== О программе ===\r\n(i) Information\r\nБолтомозг\r\n"
                 f"Версия {version_string('ProductVersion')}")
        t.expect("[OK]")
        t.press("\r")
        self.assertEqual(t.wait(), 0)

        # Where a display opens (Qt's offscreen platform stands for one), the
        # installed program loads its installed Qt module.
        master, slave = pty.openpty()
        process = subprocess.Popen(["/usr/games/boltomozg"], stdin=slave, stdout=slave,
                                   stderr=subprocess.PIPE, start_new_session=True,
                                   env=dict(without_display(), QT_QPA_PLATFORM="offscreen"))
        os.close(slave)
        try:
            deadline = time.monotonic() + TIMEOUT
            while "/" + QT_MODULE not in maps(process.pid) and process.poll() is None \
                    and time.monotonic() < deadline:
                time.sleep(0.01)
            loaded = "/" + QT_MODULE in maps(process.pid)
        finally:
            process.terminate()
            errors = process.communicate(timeout=TIMEOUT)[1].decode()
            os.close(master)
        self.assertTrue(loaded, errors)
        self.assertNotIn("no Qt boxes", errors)

        # The menu's entry starts the installed program on a desktop user's PATH.
        with open("/usr/share/applications/boltomozg.desktop", encoding="utf-8") as f:
            entry = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
        with open("/etc/login.defs") as f:
            user_path = re.search(r"^ENV_PATH\s+PATH=(\S+)", f.read(), re.M)[1]
        self.assertEqual(shutil.which(entry["Exec"].split()[0], path=user_path),
                         "/usr/games/boltomozg")
        for size in SIZES:
            self.assertTrue(os.path.isfile(
                f"/usr/share/icons/hicolor/{size}x{size}/apps/{entry['Icon']}.png"), size)

        page = run(["man", "--warnings", "-l", "/usr/share/man/man6/boltomozg.6.gz"],
                   env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
        self.assertEqual((page.returncode, page.stderr), (0, ""))
        for words in ("BOLTOMOZG(6)", "SYNOPSIS", "/help", "EXIT STATUS", "217"):
            self.assertIn(words, page.stdout)

        metainfo = run(["appstreamcli", "validate", "--no-net", "--pedantic",
                        "/usr/share/metainfo/io.github.boltomozg.boltomozg.metainfo.xml"])
        self.assertEqual(metainfo.returncode, 0, metainfo.stdout)
        self.assertIn("Validation was successful.", metainfo.stdout)

    def check_nothing_left(self):
        listing = run(["dpkg-deb", "--contents", DEB], check=True).stdout.splitlines()
        for path in (line.split()[-1].removeprefix(".").rstrip("/") for line in listing):
            if os.path.isdir(path):  # a folder that other packages share
                self.assertEqual(run(["dpkg-query", "-S", path]).returncode, 0, path)
            elif path:
                self.assertFalse(os.path.lexists(path), path)
        # Nothing by its name anywhere the system keeps things (dpkg's own
        # records too), but in the sources and the build.
        found = run(["find", "/usr", "/etc", "/var", "/opt", "-iname", f"*{PACKAGE}*"]).stdout
        ours = tuple(os.path.abspath(p) + os.sep for p in (SOURCE, BUILD))
        self.assertEqual([p for p in found.splitlines() if not p.startswith(ours)], [])
        # The icon theme's cache is rebuilt without it. (man-db's index keeps a
        # stale entry until its daily run: Debian's trigger does not purge.)
        cache = "/usr/share/icons/hicolor/icon-theme.cache"
        if os.path.exists(cache):
            with open(cache, "rb") as f:
                self.assertNotIn(PACKAGE.encode(), f.read())


if __name__ == "__main__":
    unittest.main()
