#!/usr/bin/python3
"""What the Makefile's targets for people install (`make run`, `make web`,
`make run-web`, `make dist`), as `make -n` shows their calls of
install-deps.sh and `--print` names the packages: the program's build and
the release's, never the test stack's browsers, Wine or every locale.

    release_deps_test.py SOURCE_DIR
"""
import os
import re
import subprocess
import sys
import unittest

SOURCE = sys.argv.pop(1) if len(sys.argv) > 1 else "."
TARGETS = ("run", "web", "run-web", "dist")
# The test stack's packages, which a packager's release must not pull in.
TEST_ONLY = re.compile(r"^(chromium.*|firefox.*|webkit2gtk-driver|wine.*|xvfb|locales-all|"
                       r"reprotest|diffoscope.*|lintian|googletest|valgrind|sway|xdotool)$")
# A build started from make must not join that make's job server.
ENV = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}


def run(*command):
    return subprocess.run(command, cwd=SOURCE, env=ENV, capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, check=True, timeout=60).stdout


class ReleaseDependencies(unittest.TestCase):
    def test_targets_for_people_install_no_test_stack(self):
        for target in TARGETS:
            with self.subTest(target=target):
                calls = re.findall(r"install-deps\.sh ([\w ]+)$", run("make", "-n", target),
                                   re.MULTILINE)
                self.assertTrue(calls, f"make {target} installs nothing")
                groups = {g for call in calls for g in call.split()}
                packages = run("./tools/install-deps.sh", "--print", *sorted(groups)).split()
                self.assertIn("cmake", packages)
                self.assertEqual([p for p in packages if TEST_ONLY.match(p)], [],
                                 f"make {target} ({' '.join(sorted(groups))})")


if __name__ == "__main__":
    unittest.main()
