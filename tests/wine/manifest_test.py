#!/usr/bin/python3
"""The application manifest beside Boltomozg.exe under Wine: Wine's trace of
activation contexts shows the file loaded, the program's identity and its
display settings parsed, the common controls 6 found, and their comctl32.dll
loaded for the box's buttons; Wine's manifest parser reports no error and
nothing that it left undone.

Two more runs show that the checks can fail: a manifest with an element
left open (Wine still starts the program, where Windows refuses to) and no
manifest at all, which leaves the common controls of old.

    manifest_test.py --exe Boltomozg.exe --manifest Boltomozg.exe.manifest \
        --boxwatch boxwatch.exe --work DIR
"""

import argparse
import os
import re
import shutil
import sys
import unittest

import winesession as ws

OPTIONS = None  # set from the command line in main()

CHANNELS = ",+actctx,+loaddll"
ABOUT_CAPTION = "О программе"
# What Wine's parser of manifests says when it meets something wrong or
# something that it does not handle: err: and fixme: lines of its channel.
COMPLAINT = re.compile(r"^[0-9a-f]+:(err|fixme):actctx:")
CONTROLS_FOLDER = r"x86_microsoft.windows.common-controls_6595b64144ccf1df_6.0."


def trace_lines(run, pattern):
    found = re.compile(pattern)
    return [line for line in run.trace if found.search(line)]


class Manifest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(OPTIONS.manifest, encoding="utf-8") as f:
            cls.manifest = f.read()
        version = re.search(r'name="Boltomozg" version="([0-9.]+)"', cls.manifest)
        cls.version = version[1]
        cls.session = ws.Session(OPTIONS.boxwatch).__enter__()
        cls.addClassCleanup(cls.session.close)

    def copy(self, name, manifest):
        """Boltomozg.exe in a folder of its own, with this manifest beside it or none."""
        folder = os.path.join(OPTIONS.work, name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        exe = os.path.join(folder, "Boltomozg.exe")
        shutil.copyfile(OPTIONS.exe, exe)
        if manifest is not None:
            with open(exe + ".manifest", "w", encoding="utf-8") as f:
                f.write(manifest)
        return exe

    def about(self, exe, name):
        """One run with /?: the About box answered with Enter; gives the run."""
        run = self.session.run(name, wine_args=[exe, "/?"], channels=CHANNELS)
        try:
            box = run.next_box("the About box")
            self.assertEqual(box.caption, ABOUT_CAPTION, name)
            run.answer(box, "Return", f"{name}: the About box")
            self.assertEqual(run.finish(), 0, f"{name}: exit code")
        except BaseException:
            run.abandon()
            self.session.reset()
            raise
        return run

    def test_the_manifest_is_loaded_parsed_and_followed(self):
        exe = self.copy("shipped", self.manifest)
        run = self.about(exe, "the shipped manifest")
        where = re.escape(ws.windows_path(exe + ".manifest").replace("\\", "\\\\"))
        expected = [
            rf'get_manifest_in_manifest_file loading manifest file L"\\\\\?\?\\\\{where}"',
            rf'parse_assembly_identity_elem name=L"Boltomozg" version={re.escape(self.version)} '
            r'arch=L"x86"',
            r'parse_settings_elem got L"dpiAware" L"true/pm"',
            r'parse_settings_elem got L"dpiAwareness" L"PerMonitorV2"',
            r'lookup_assembly looking for name=L"Microsoft.Windows.Common-Controls" '
            r'version=6\.0\.0\.0 arch=L"x86"',
            rf"loading manifest file .*\\\\winsxs\\\\manifests\\\\{re.escape(CONTROLS_FOLDER)}",
            rf"loaddll:.*Loaded .*\\\\winsxs\\\\{re.escape(CONTROLS_FOLDER)}"
            r"[^\\]*\\\\comctl32\.dll",
        ]
        for pattern in expected:
            self.assertTrue(trace_lines(run, pattern), f"no line of the trace says {pattern}")
        complaints = [line for line in run.trace if COMPLAINT.match(line)]
        self.assertEqual(complaints, [], "Wine's manifest parser complains")

    def test_a_broken_manifest_is_complained_about(self):
        broken = self.manifest.replace("</dependency>", "", 1)
        self.assertNotEqual(broken, self.manifest)
        run = self.about(self.copy("broken", broken), "a manifest with an element left open")
        self.assertTrue([line for line in run.trace if COMPLAINT.match(line)],
                        "Wine's parser said nothing about the broken manifest")

    def test_without_the_manifest_the_old_controls_stay(self):
        run = self.about(self.copy("none", None), "no manifest")
        self.assertEqual(trace_lines(run, r"loading manifest file .*Boltomozg\.exe\.manifest"), [])
        self.assertEqual(trace_lines(run, rf"loaddll:.*{re.escape(CONTROLS_FOLDER)}"), [],
                         "the common controls 6 loaded with no manifest")


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--boxwatch", required=True)
    parser.add_argument("--work", required=True, help="a folder for the program's copies")
    OPTIONS, rest = parser.parse_known_args()
    passed = ws.run_tests(rest)
    shutil.rmtree(OPTIONS.work, ignore_errors=True)
    sys.exit(0 if passed else 1)


if __name__ == "__main__":
    main()
