#!/usr/bin/python3
"""The page's zip for web hosts (tools/dist.py, as `make dist` makes it):
made twice from two installs of the page, the same bytes both times; in it
the installed page's files, each in the zip's folder, in order, with the
changelog's date and the modes of plain files.

    webzip_test.py SOURCE_DIR BUILD_DIR CMAKE
"""
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

SOURCE, BUILD, CMAKE = sys.argv[1:4]
del sys.argv[1:4]
spec = importlib.util.spec_from_file_location("dist", os.path.join(SOURCE, "tools", "dist.py"))
dist = importlib.util.module_from_spec(spec)
spec.loader.exec_module(dist)


class WebZip(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="webzip-")
        self.addCleanup(shutil.rmtree, self.work)

    def made(self, name):
        page, out = (os.path.join(self.work, name, part) for part in ("page", "out"))
        subprocess.run([CMAKE, "--install", BUILD, "--component", "page", "--prefix", page],
                       check=True, stdout=subprocess.DEVNULL)
        os.makedirs(out)
        zipped = dist.build_web_zip(page, out)
        with open(os.path.join(out, zipped), "rb") as f:
            return page, zipped, f.read()

    def test_two_makes_give_the_same_bytes_and_the_page(self):
        page, name, first = self.made("first")
        # Another install, later: other times on the files, the same zip.
        time.sleep(1.1)
        _, again, second = self.made("second")
        self.assertEqual(name, again)
        self.assertEqual(name, f"boltomozg-{dist.product_version()}-web.zip")
        self.assertTrue(first == second, "the zip differs between two makes")

        folder = name[:-len(".zip")]
        files = sorted(os.listdir(page))
        self.assertIn("worker.js", files)
        stamp = time.gmtime(int(dist.changelog("Timestamp")))[:6]
        with zipfile.ZipFile(os.path.join(self.work, "first", "out", name)) as archive:
            self.assertIsNone(archive.testzip())
            infos = archive.infolist()
            self.assertEqual([i.filename for i in infos], [f"{folder}/{f}" for f in files])
            for info, file in zip(infos, files):
                with open(os.path.join(page, file), "rb") as f:
                    self.assertEqual(archive.read(info), f.read(), file)
                self.assertEqual(info.date_time, stamp, file)
                self.assertEqual(info.external_attr >> 16, 0o100644, file)


if __name__ == "__main__":
    unittest.main(verbosity=2)
