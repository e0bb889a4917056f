#!/usr/bin/python3
"""Every test's home, temporary and run-time folders are the build folder's,
however ctest is started: by a preset, or plainly in a folder of the build
with the user's own home and none of them set, as an editor starts it.

    environment_test.py BUILD outside   ctest in BUILD/tests/build, HOME
                                        an empty folder: it stays empty
    environment_test.py BUILD seen      this test's own environment
"""
import os
import subprocess
import sys
import tempfile
import unittest

BUILD = os.path.realpath(sys.argv.pop(1)) if len(sys.argv) > 1 else "build/linux"
MODE = sys.argv.pop(1) if len(sys.argv) > 1 else "seen"
OWN = os.path.join(BUILD, "tmp")
FOLDERS = ("TMPDIR", "XDG_RUNTIME_DIR", "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
           "XDG_DATA_HOME", "XDG_STATE_HOME")
TIMEOUT = 120


class Environment(unittest.TestCase):
    @unittest.skipUnless(MODE == "seen", "run by the outside test")
    def test_each_folder_is_the_build_s(self):
        for name in FOLDERS:
            with self.subTest(name):
                value = os.path.realpath(os.environ.get(name, "/"))
                self.assertEqual(os.path.commonpath([value, OWN]), OWN, name)

    @unittest.skipUnless(MODE == "outside", "run by itself")
    def test_a_plain_ctest_gives_the_same(self):
        with tempfile.TemporaryDirectory() as home:  # TMPDIR: the build's
            env = {k: v for k, v in os.environ.items() if k not in FOLDERS}
            env["HOME"] = home
            run = subprocess.run(
                ["ctest", "--test-dir", os.path.join(BUILD, "tests", "build"),
                 "-R", "^build_environment_seen$", "--output-on-failure"],
                env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                timeout=TIMEOUT)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            self.assertRegex(run.stdout, r"100% tests passed, 0 tests failed out of 1\n")
            self.assertEqual(os.listdir(home), [])


if __name__ == "__main__":
    unittest.main()
