#!/usr/bin/python3
"""The release files as `make dist` makes them (tools/dist.py), built twice from
a clean copy of the tree: the same bytes both times, checksums that check, a
package that lintian passes and that installs, runs and purges without a trace,
and a zip that holds the built exe.

    dist_test.py SOURCE_DIR BUILD_DIR WINDOWS_EXE

Installs the package on this machine (as root, with apt-get) and purges it
again, also when a check fails.
"""
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

from screen import Screen

SOURCE, BUILD, EXE = sys.argv[1:4] if len(sys.argv) > 3 else (".", "build/linux", "")
del sys.argv[1:4]
PACKAGE = "boltomozg"
# lintian's tags that may stay: this one matters only to Debian's own archive.
ALLOWED_TAGS = {"initial-upload-closes-no-bugs"}
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
MULTIARCH = subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], check=True,
                           capture_output=True, text=True).stdout.strip()
QT_MODULE = f"usr/lib/{MULTIARCH}/boltomozg/libboltomozg-qt.so"
FILES = {
    "usr/games/boltomozg",
    QT_MODULE,
    "usr/share/applications/boltomozg.desktop",
    "usr/share/doc/boltomozg/changelog.Debian.gz",
    "usr/share/doc/boltomozg/copyright",
    "usr/share/man/man6/boltomozg.6.gz",
    "usr/share/man/ru/man6/boltomozg.6.gz",
    "usr/share/metainfo/io.github.boltomozg.boltomozg.metainfo.xml",
} | {f"usr/share/icons/hicolor/{s}x{s}/apps/boltomozg.png" for s in SIZES}
TIMEOUT = 30
# A build started from make must not join that make's job server.
ENV = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL,
                          **kwargs)


def changelog(field):
    return run(["dpkg-parsechangelog", "-l", os.path.join(SOURCE, "debian/changelog"),
                "-S", field], check=True).stdout.strip()


def version_string(key):
    with open(os.path.join(SOURCE, "res/version.txt"), encoding="utf-8") as f:
        return dict(line.rstrip("\n").split("\t", 1) for line in f if "\t" in line)[key]


def without_display():
    return {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}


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


class Dist(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(EXE):
            raise AssertionError(f"{EXE}: no such file; build the windows preset first")
        cls.work = tempfile.mkdtemp(prefix="dist-test-")
        cls.addClassCleanup(shutil.rmtree, cls.work)
        cls.out, cls.logs = [], []
        # The second build leaves the package build's own check out.
        for name, options in (("first", ""), ("second", "nocheck")):
            out = os.path.join(cls.work, name)
            done = run([os.path.join(SOURCE, "tools/dist.py"), "--exe", EXE, "--out", out],
                       env=dict(ENV, DEB_BUILD_OPTIONS=options))
            if done.returncode:
                raise AssertionError(f"tools/dist.py failed:\n{done.stdout[-3000:]}\n"
                                     f"{done.stderr[-3000:]}")
            cls.out.append(out)
            cls.logs.append(done.stdout + done.stderr)
        version = changelog("Version")
        cls.deb = os.path.join(cls.out[0], f"{PACKAGE}_{version}_amd64.deb")
        zip_name = f"Boltomozg-{version_string('ProductVersion')}-win32.zip"
        cls.zip = os.path.join(cls.out[0], zip_name)

    def test_two_builds_give_the_same_bytes(self):
        first, second = (sorted(os.listdir(out)) for out in self.out)
        self.assertEqual(first, sorted([os.path.basename(self.deb), os.path.basename(self.zip),
                                        "SHA256SUMS"]))
        self.assertEqual(first, second)
        for name in first:
            with open(os.path.join(self.out[0], name), "rb") as a, \
                    open(os.path.join(self.out[1], name), "rb") as b:
                self.assertTrue(a.read() == b.read(), f"{name} differs between the builds")

    def test_the_checksums_check(self):
        done = run(["sha256sum", "--strict", "-c", "SHA256SUMS"], cwd=self.out[0])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(sorted(done.stdout.splitlines()),
                         sorted(f"{os.path.basename(p)}: OK" for p in (self.deb, self.zip)))

    def test_the_package_build_checks_the_program_unless_told_not_to(self):
        ran = re.compile(r"^test_\w+ \(\S+\) \.\.\. ok$", re.M)
        self.assertRegex(self.logs[0], ran, "the build ran the terminal test")
        self.assertNotIn("terminal_test.py", self.logs[1], "nocheck: no check in the build")

    def test_lintian_finds_no_error_and_no_warning(self):
        done = run(["lintian", "--pedantic", self.deb])
        tags = re.findall(r"^([EWIPXO]): \S+: (\S+)", done.stdout, re.M)
        faults = [f"{kind}: {tag}" for kind, tag in tags if kind in "EW" and
                  tag not in ALLOWED_TAGS]
        self.assertEqual(faults, [], done.stdout)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_the_package_holds_the_program_and_what_describes_it(self):
        listing = run(["dpkg-deb", "--contents", self.deb], check=True).stdout.splitlines()
        entries = {line.split()[-1].removeprefix("./"): line.split()[:2] for line in listing}
        files = {path for path, (mode, _) in entries.items() if mode[0] == "-"}
        self.assertEqual(files, FILES)
        for path, (mode, owner) in entries.items():
            self.assertFalse(path.startswith("usr/local"), path)
            self.assertEqual(owner, "root/root", path)
            wanted = "-rwxr-xr-x" if path == "usr/games/boltomozg" or mode[0] == "d" else \
                "-rw-r--r--"
            self.assertEqual(mode[1:], wanted[1:], path)

        fields = {field: run(["dpkg-deb", "-f", self.deb, field], check=True).stdout.strip()
                  for field in ("Version", "Section", "Depends")}
        self.assertEqual(fields["Version"], changelog("Version"))
        self.assertEqual(fields["Section"], "games")
        with tempfile.TemporaryDirectory() as unpacked:
            run(["dpkg-deb", "-x", self.deb, unpacked], check=True)
            needed = set()
            for elf in ("usr/games/boltomozg", QT_MODULE):
                with open(os.path.join(unpacked, elf), "rb") as f:
                    data = f.read()
                # No path of the build folder, of the tree's copy or of the sources.
                for path in (f"obj-{MULTIARCH}", "boltomozg-dist-", os.path.abspath(SOURCE)):
                    self.assertNotIn(path.encode(), data, elf)
                needed |= set(re.findall(r"\(NEEDED\)\s+Shared library: \[(.+)\]", run(
                    ["readelf", "-d", os.path.join(unpacked, elf)], check=True).stdout))
            # Every library the program and its module need comes from a
            # package it depends on.
            self.assertIn("libQt6Widgets.so.6", needed)
            depends = {d.split()[0] for d in fields["Depends"].split(",")}
            known = run(["ldconfig", "-p"], check=True).stdout
            for library in sorted(needed):
                found = re.search(rf"^\s+{re.escape(library)} \(libc6,x86-64\) => (\S+)$",
                                  known, re.M)
                self.assertTrue(found, library)
                # dpkg knows a file by the path its package gave, with /usr or without.
                real = os.path.realpath(found[1])
                owner = run(["dpkg-query", "-S", found[1], real, real.removeprefix("/usr")])
                package = owner.stdout.split(":")[0]
                self.assertIn(package, depends, f"{library}: {owner.stdout}{owner.stderr}")

    def test_the_zip_holds_the_built_exe_and_a_readme(self):
        with zipfile.ZipFile(self.zip) as archive, open(EXE, "rb") as f:
            self.assertEqual(archive.namelist(), ["Boltomozg.exe", "README.txt"])
            self.assertTrue(archive.read("Boltomozg.exe") == f.read(), "not the built exe")
            readme = archive.read("README.txt")
            stamp = time.gmtime(int(changelog("Timestamp")))[:6]
            self.assertEqual({info.date_time for info in archive.infolist()}, {stamp})
        self.assertEqual(re.findall(rb"(?<!\r)\n", readme), [], "CRLF line ends only")
        text = readme.decode("utf-8-sig")
        for words in ("Болтомозг", "дважды щёлкните Boltomozg.exe", "double-click Boltomozg.exe",
                      "Boltomozg.exe /?", f"Boltomozg {version_string('ProductVersion')} for"):
            self.assertIn(words, text)
        self.assertNotIn("@VERSION@", text)

    def test_installed_it_runs_and_purged_it_leaves_nothing(self):
        self.assertEqual(installed_state(), "not-installed",
                         f"a {PACKAGE} package is installed already (from a run cut short?): "
                         f"apt-get purge {PACKAGE}")
        # Another apt at work (an upgrade, say) is waited for, not failed on.
        apt = ["apt-get", "-y", "-o", "DPkg::Lock::Timeout=60"]
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        try:
            done = run([*apt, "install", "--no-install-recommends", os.path.abspath(self.deb)],
                       env=env)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            self.check_installed()
        finally:
            purged = run([*apt, "purge", PACKAGE], env=env)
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
        listing = run(["dpkg-deb", "--contents", self.deb], check=True).stdout.splitlines()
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
