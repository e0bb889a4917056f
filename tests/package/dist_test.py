#!/usr/bin/python3
"""The release files as `make dist` makes them (tools/dist.py), built twice from
a clean copy of the tree: the same bytes both times, checksums that check, a
package that lintian passes and that installs, runs and purges without a trace,
and a zip that holds the built exe.

    dist_test.py SOURCE_DIR BUILD_DIR WINDOWS_EXE

The package is installed and purged in a private view of the system
(privatesystem.py, as root), never on the machine itself.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

import privatesystem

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


def machine_state():
    """What the machine knows of the package: dpkg's record, and every file
    by its name where the system keeps things, with its size and time."""
    record = run(["dpkg-query", "-s", PACKAGE])
    found = run(["find", "/usr", "/etc", "/var", "/opt", "-iname", f"*{PACKAGE}*",
                 "-printf", r"%p %s %T@\n"]).stdout
    ours = tuple(os.path.abspath(p) + os.sep for p in (SOURCE, BUILD))
    return (record.returncode, record.stdout,
            sorted(line for line in found.splitlines() if not line.startswith(ours)))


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
            done = run([os.path.join(SOURCE, "tools/dist.py"), "--exe", EXE, "--out", out,
                        "--files", "deb", "zip"],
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

    def test_the_zip_holds_the_built_exe_its_manifest_and_a_readme(self):
        with zipfile.ZipFile(self.zip) as archive:
            self.assertEqual(archive.namelist(),
                             ["Boltomozg.exe", "Boltomozg.exe.manifest", "README.txt"])
            for member, built in (("Boltomozg.exe", EXE), ("Boltomozg.exe.manifest",
                                                           EXE + ".manifest")):
                with open(built, "rb") as f:
                    self.assertTrue(archive.read(member) == f.read(), f"not the built {member}")
            readme = archive.read("README.txt")
            stamp = time.gmtime(int(changelog("Timestamp")))[:6]
            self.assertEqual({info.date_time for info in archive.infolist()}, {stamp})
            # What unzip gives on Linux: rw-r--r-- regular files.
            self.assertEqual({info.external_attr >> 16 for info in archive.infolist()},
                             {0o100644})
        self.assertEqual(re.findall(rb"(?<!\r)\n", readme), [], "CRLF line ends only")
        text = readme.decode("utf-8-sig")
        for words in ("Болтомозг", "дважды щёлкните Boltomozg.exe", "double-click Boltomozg.exe",
                      "Boltomozg.exe /?", f"Boltomozg {version_string('ProductVersion')} for",
                      "Boltomozg.exe.manifest держите рядом", "Keep Boltomozg.exe.manifest beside",
                      "«Выполнить в любом случае»", '"Run anyway"'):
            self.assertIn(words, text)
        self.assertNotIn("@VERSION@", text)

    def test_installed_it_runs_and_purged_it_leaves_nothing(self):
        # In a private view of the system: the machine's own packages,
        # Болтомозг among them if it is installed, stay as they are.
        before = machine_state()
        scratch = os.path.join(self.work, "private-system")
        os.mkdir(scratch)
        done = privatesystem.run(
            [sys.executable, os.path.join(os.path.dirname(__file__), "installed_test.py"),
             self.deb, SOURCE, BUILD], scratch, capture_output=True, text=True,
            stdin=subprocess.DEVNULL, timeout=600)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("Ran 1 test", done.stderr)
        self.assertEqual(machine_state(), before)
        self.assertEqual(os.listdir(scratch), [], "the private view's layers left behind")


if __name__ == "__main__":
    unittest.main()
