#!/usr/bin/python3
"""A packager's build: configured with -DBUILD_TESTING=OFF on a PATH that
holds only what building and running the Linux program needs, the program
builds and installs, and the configure looked for none of the test tools."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = sys.argv.pop(1) if len(sys.argv) > 1 else "."
# Commands of the test stack, left off the PATH of the build.
HIDDEN = re.compile(r"^(clang.*|llvm.*|strace|valgrind.*|wine.*|xdotool|Xvfb|shellcheck|flake8|"
                    r"pycodestyle|desktop-file-.*|xprop|lintian|chromium|emcc|em\+\+)$")
# What the cache would name had the configure looked for the test stack.
TEST_STACK = ["GTest", "gtest", "CLANG_FORMAT", "STRACE", "VALGRIND", "Qt6Test", "WINE"]


def path_without_test_tools(folder):
    """A folder of links to every command on the PATH but the test stack's."""
    for directory in os.environ["PATH"].split(os.pathsep):
        if not os.path.isdir(directory):
            continue
        for name in os.listdir(directory):
            link = os.path.join(folder, name)
            if not HIDDEN.match(name) and not os.path.lexists(link):
                os.symlink(os.path.join(directory, name), link)
    python = os.path.join(folder, "python3")
    if os.path.lexists(python):
        os.remove(python)
    os.symlink("/usr/bin/python3", python)  # Debian's, as the presets use
    return folder


class WithoutTests(unittest.TestCase):
    def test_configure_build_and_install_with_the_run_tools_alone(self):
        with tempfile.TemporaryDirectory() as work:
            bin_dir = os.path.join(work, "bin")
            os.mkdir(bin_dir)
            env = {"PATH": path_without_test_tools(bin_dir), "HOME": work, "TMPDIR": work,
                   "LANG": "C.UTF-8"}
            for tool in ("clang-format", "strace", "valgrind", "wine"):
                self.assertIsNone(shutil.which(tool, path=bin_dir), f"{tool} is not hidden")
            build, stage = os.path.join(work, "build"), os.path.join(work, "stage")
            for step in (["cmake", "-S", SOURCE, "-B", build, "-DBUILD_TESTING=OFF",
                          "-DCMAKE_BUILD_TYPE=Release"],
                         ["cmake", "--build", build, f"-j{len(os.sched_getaffinity(0))}"],
                         ["cmake", "--install", build, "--prefix", "/usr"]):
                done = subprocess.run(step, env=dict(env, DESTDIR=stage), capture_output=True,
                                      text=True, stdin=subprocess.DEVNULL)
                self.assertEqual(done.returncode, 0, f"{step}:\n{done.stdout}\n{done.stderr}")
            with open(os.path.join(build, "CMakeCache.txt")) as cache:
                entries = cache.read()
            for name in TEST_STACK:
                self.assertNotIn(name, entries, "the configure looked for the test stack")
            self.assertTrue(os.access(os.path.join(stage, "usr/bin/boltomozg"), os.X_OK))
            self.assertFalse(os.path.exists(os.path.join(build, "tests")))


if __name__ == "__main__":
    unittest.main()
