#!/usr/bin/python3
"""The private view of the system started as its docstring says,
`python3 privatesystem.py SCRATCH COMMAND`: the command sees memory over
the system's folders, and the namespace it was started in keeps its mount
table and its files; started without the right to a namespace of its own,
it refuses and mounts nothing.

    privatesystem_test.py
"""
import os
import subprocess
import tempfile
import unittest

import privatesystem

SCRIPT = privatesystem.__file__
# Inside: the file system that each folder is (the topmost where mounts are
# stacked), and a write into /usr that must stay inside.
PROBE = ("stat -f -c %T /usr /tmp; "
         "echo private > /usr/boltomozg-private-probe && cat /usr/boltomozg-private-probe")
MARK = "/usr/boltomozg-private-probe"


def mount_table():
    with open("/proc/self/mountinfo", encoding="utf-8") as f:
        # The mount's id and its parent's aside, which a namespace's own
        # mounts never change, the rest of each line as it stands.
        return sorted(line.split(" ", 2)[2] for line in f)


@unittest.skipUnless(os.geteuid() == 0, "a private view of the system needs root")
class StartedAsDocumented(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="privatesystem-")
        self.scratch = os.path.join(self.work, "scratch")
        os.mkdir(self.scratch)
        os.chmod(self.work, 0o755)

    def tearDown(self):
        subprocess.run(["rm", "-rf", self.work], check=True)

    def start(self, *prefix):
        command = [*prefix, "/usr/bin/python3", SCRIPT, self.scratch, "sh", "-c", PROBE]
        return subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL,
                              timeout=120)

    def test_its_mounts_stay_in_a_namespace_of_its_own(self):
        before = mount_table()
        done = self.start()
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.split(), ["overlayfs", "overlayfs", "private"])
        self.assertEqual(mount_table(), before)
        self.assertFalse(os.path.exists(MARK))
        self.assertEqual(os.listdir(self.scratch), [], "the layers seen from outside")

    def test_without_the_right_to_a_namespace_it_refuses(self):
        before = mount_table()
        done = self.start("setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups")
        self.assertNotEqual(done.returncode, 0)
        self.assertEqual(done.stdout, "", "the command ran")
        self.assertIn("privatesystem.py: no mount namespace of its own", done.stderr)
        self.assertIn("nothing mounted", done.stderr)
        self.assertEqual(mount_table(), before)


if __name__ == "__main__":
    unittest.main()
