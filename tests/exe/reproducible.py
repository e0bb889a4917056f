#!/usr/bin/python3
"""Builds Boltomozg.exe twice from clean, in two build folders of different
names, and expects the two files to be equal byte for byte: no time stamp and
no build path may end up inside.

    reproducible.py CMAKE SOURCE_DIR WORK_DIR
"""

import os
import shutil
import subprocess
import sys

cmake, source, work = sys.argv[1:4]
# A build started from make must not join that make's job server.
environment = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}


def run(*command):
    done = subprocess.run(command, cwd=source, env=environment, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    if done.returncode:
        sys.exit(f"{' '.join(command)} failed:\n{done.stdout}")


exes = []
for name in ("a", "second-build"):
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    run(cmake, "--preset", "windows", "-B", folder)
    run(cmake, "--build", folder, "--target", "boltomozg", "--parallel", "8")
    with open(os.path.join(folder, "Boltomozg.exe"), "rb") as f:
        exes.append(f.read())

first, second = exes
if first != second:
    differing = [i for i, (a, b) in enumerate(zip(first, second)) if a != b]
    sys.exit(f"the two builds differ: sizes {len(first)} and {len(second)}, "
             f"{len(differing)} bytes differ, the first at offset {differing[:1]}")
shutil.rmtree(work)
print(f"two clean builds give the same {len(first)} bytes")
