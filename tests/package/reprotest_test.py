#!/usr/bin/python3
"""Each release file rebuilt by reprotest from a clean copy of the tree, once
as it is and once with the build's surroundings varied, and diffoscope finding
no difference. The variations are all that need no chroot: the time (faketime),
the build path, the file order (disorderfs), the locale, the time zone, the
umask, the home folder, the environment, the search path, the CPUs, the
kernel's name and ASLR; the user and the host name are left out.

    reprotest_test.py SOURCE_DIR WORK_DIR NAME...

A NAME is a release file as `tools/dist.py --files NAME` makes it, or
`variations`: a build that writes down its surroundings, which every
variation must change, so that a release file that reproduces proves something.
Everything that reprotest makes stays in WORK_DIR.
"""
import os
import shutil
import subprocess
import sys
import unittest

import dist  # the release's own copy of the tree

SOURCE, WORK = (os.path.abspath(a) for a in sys.argv[1:3])
NAMES = sys.argv[3:]
del sys.argv[1:]

VARIATIONS = "+all,-user_group,-domain_host"
MIN_CPUS = 2
# What a build can see of each variation, and how a shell writes it down.
FACETS = [
    ("time", "date +%Y-%m-%d"),
    ("locale", "date +%A"),  # the day's name: English only where the locale is missing
    ("timezone", "date +%z"),
    ("umask", "umask"),
    ("build path", "pwd"),
    ("home", "echo $HOME"),
    ("cpus", "nproc"),
    ("kernel", "uname -r"),
    ("aslr", "cat /proc/self/personality"),
    ("file order", "stat -f -c %T ."),  # disorderfs under the varied build
    ("search path", "echo $PATH"),
    ("environment", "env | sort | md5sum"),
]
FACETS_SCRIPT = "mkdir -p out\n" + "".join(
    f"echo \"$({command})\" >> out/facets\n" for _, command in FACETS)


@unittest.skipUnless(os.geteuid() == 0, "disorderfs is mounted in a namespace of its own: root")
class Reprotest(unittest.TestCase):
    def reprotest(self, name, command, artifacts, tree=None):
        """Runs reprotest on a copy of the tree; gives its exit code, its output
        and its log, the folder of what it kept of both builds and its own."""
        work = os.path.join(WORK, name)
        shutil.rmtree(work, ignore_errors=True)
        source, temporary, store = (os.path.join(work, d) for d in ("source", "tmp", "store"))
        os.makedirs(temporary)
        if tree is None:
            dist.copy_tree(source)
        else:
            os.makedirs(source)
            for file, text in tree.items():
                with open(os.path.join(source, file), "w", encoding="utf-8") as f:
                    f.write(text)
        # The release's builds leave out the package's own check: it is the
        # package test's, and a check is no part of what reprotest compares
        # (under faketime's preloaded library its case of a closed stdout
        # waits for keys: the library's own file takes the descriptor).
        env = dict(dist.build_environment(), TMPDIR=temporary, DEB_BUILD_OPTIONS="nocheck")
        # Its file-order variation mounts disorderfs over the build: in a
        # mount namespace of the run's own, which nothing else sees.
        done = subprocess.run(
            ["unshare", "--mount", "--propagation", "private",
             "reprotest", "--verbosity", "1", "--min-cpus", str(MIN_CPUS),
             f"--variations={VARIATIONS}", "--store-dir", store, "-c", command, source, artifacts],
            env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=1500)
        return done.returncode, done.stdout, done.stderr, store, work

    def release_file(self, name):
        code, output, log, store, work = self.reprotest(
            name, f"tools/dist.py --files {name} --out dist", "dist/*")
        # Which variations each build had, and the verdict with the hashes.
        lines = output.splitlines()
        verdict = next((i for i, line in enumerate(lines) if line.startswith("=====")), len(lines))
        print(*[line for line in log.splitlines() if line.startswith("INFO:reprotest:build ")],
              *lines[verdict:], sep="\n")
        self.assertEqual(code, 0, f"{name} does not reproduce:\n{output[-20000:]}{log[-5000:]}")
        self.assertIn("Reproduction successful", output)
        built = os.listdir(os.path.join(store, "control", "source-root", "dist"))
        self.assertGreater(len(built), 1, f"{name}: nothing but the sums was built: {built}")
        shutil.rmtree(work)

    def variations(self):
        code, output, log, store, work = self.reprotest(
            "variations", "sh facets.sh", "out/facets", tree={"facets.sh": FACETS_SCRIPT})
        self.assertEqual(code, 1, f"the facets reproduced, or reprotest failed:\n{output}{log}")
        facets = []
        for build in ("control", "experiment-1"):
            with open(os.path.join(store, build, "source-root", "out", "facets")) as f:
                lines = f.read().splitlines()
            self.assertEqual(len(lines), len(FACETS), f"{build}: {lines}")
            facets.append(dict(zip((name for name, _ in FACETS), lines)))
        control, varied = facets
        for name, _ in FACETS:
            print(f"{name}: {control[name][-60:]!r} / {varied[name][-60:]!r}")
        # With no more CPUs than the builds' least, both builds get them all.
        fixed = [] if len(os.sched_getaffinity(0)) > MIN_CPUS else ["cpus"]
        self.assertEqual([name for name, _ in FACETS if control[name] == varied[name]], fixed,
                         "variations that changed nothing")
        shutil.rmtree(work)

    def test_reprotest(self):
        for name in NAMES:
            with self.subTest(name):
                self.variations() if name == "variations" else self.release_file(name)


if __name__ == "__main__":
    unittest.main(verbosity=2)
