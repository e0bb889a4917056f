#!/usr/bin/python3
"""Makes the release files: the Debian package of the Linux program, the
Windows program's zip, the page's zip for web hosts, and SHA256SUMS over them.

    dist.py [--exe build/windows/Boltomozg.exe] [--page PAGE] --out build/dist
            [--files deb zip web]

The zip holds the exe, the manifest beside it (Boltomozg.exe.manifest, which
the build writes next to the exe) and README.txt; with no --exe, the Windows
program is built here, without its tests. The web zip holds the page's files
as installed (cmake --install build/web --component page --prefix PAGE); with
no --page, the page is built here. --files makes only some of the release
files, each from the same sources as all of them.

The package is built by dpkg-buildpackage from a clean copy of the tree (the
working tree's files but those git ignores), so that nothing of build/ gets in.
The same sources give the same bytes: the package's time stamps come from
debian/changelog through SOURCE_DATE_EPOCH, and so do the zip's.
DEB_BUILD_OPTIONS is passed on (nocheck leaves out the build's own check).
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The cores this process may use: the builds run that many jobs.
JOBS = str(len(os.sched_getaffinity(0)))


def changelog(field):
    return subprocess.run(["dpkg-parsechangelog", "-l", os.path.join(SOURCE, "debian/changelog"),
                           "-S", field], check=True, capture_output=True,
                          text=True).stdout.strip()


def product_version():
    with open(os.path.join(SOURCE, "res/version.txt"), encoding="utf-8") as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition("\t")
            if key == "ProductVersion":
                return value
    sys.exit("res/version.txt names no ProductVersion")


def tracked_files():
    """The tree's files but those git ignores; outside git, all but build/. A
    copy of the tree inside another work tree (a build folder's) is not git's."""
    top = subprocess.run(["git", "-C", SOURCE, "rev-parse", "--show-toplevel"],
                         capture_output=True, text=True).stdout.strip()
    listed = subprocess.run(["git", "-C", SOURCE, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], capture_output=True)
    if listed.returncode == 0 and top and os.path.samefile(top, SOURCE):
        return [name for name in listed.stdout.decode().split("\0")
                if name and os.path.lexists(os.path.join(SOURCE, name))]
    names = []
    for folder, subfolders, files in os.walk(SOURCE):
        if folder == SOURCE:
            subfolders[:] = [d for d in subfolders if d not in ("build", ".git")]
        names += [os.path.relpath(os.path.join(folder, f), SOURCE) for f in files]
    return names


def copy_tree(target):
    for name in tracked_files():
        source, copy = os.path.join(SOURCE, name), os.path.join(target, name)
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        if os.path.islink(source):
            os.symlink(os.readlink(source), copy)
        else:
            shutil.copy(source, copy)  # with its mode: debian/rules stays executable


def build_environment():
    """A build started from make must not join that make's job server."""
    return {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}


def write_zip(path, members):
    """A zip of (name, bytes) members in their order, each dated as the
    changelog's last entry, with Unix modes rw-r--r--, which unzip gives
    (Windows ignores them)."""
    stamp = time.gmtime(int(changelog("Timestamp")))[:6]
    with zipfile.ZipFile(path, "w") as archive:
        for member, data in members:
            info = zipfile.ZipInfo(member, stamp)
            info.create_system = 3
            info.external_attr = 0o100644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)


def build_package(work, out, given):
    tree = os.path.join(work, f"boltomozg-{changelog('Version').split('-')[0]}")
    copy_tree(tree)
    # No debug symbols package: a release folder has no use for it.
    env = build_environment()
    env["DEB_BUILD_OPTIONS"] = " ".join([env.get("DEB_BUILD_OPTIONS", ""), "noddebs"]).strip()
    subprocess.run(["dpkg-buildpackage", "-us", "-uc", "-b",
                    f"-j{JOBS}"],
                   cwd=tree, env=env, stdin=subprocess.DEVNULL, check=True)
    debs = [name for name in os.listdir(work) if name.endswith(".deb")]
    if len(debs) != 1:
        sys.exit(f"expected one package from dpkg-buildpackage, found {debs}")
    shutil.copy(os.path.join(work, debs[0]), os.path.join(out, debs[0]))
    return debs[0]


def cmake(*commands):
    """Runs each command in the tree, its output on standard error."""
    for command in commands:
        subprocess.run(command, cwd=SOURCE, env=build_environment(), stdin=subprocess.DEVNULL,
                       stdout=sys.stderr, check=True)


def build_exe(work):
    """The Windows program built from the tree, as make exe builds it."""
    folder = os.path.join(work, "windows")
    cmake(["cmake", "--preset", "windows", "-B", folder, "-DBUILD_TESTING=OFF"],
          ["cmake", "--build", folder, "--target", "boltomozg", "--parallel", JOBS])
    return os.path.join(folder, "Boltomozg.exe")


def build_page(work):
    """The page built from the tree and installed, as make web builds it."""
    folder, page = os.path.join(work, "web"), os.path.join(work, "page")
    cmake(["cmake", "--preset", "web", "-B", folder, "-DBUILD_TESTING=OFF"],
          ["cmake", "--build", folder, "--parallel", JOBS],
          ["cmake", "--install", folder, "--component", "page", "--prefix", page])
    return page


def build_zip(work, out, given):
    """Boltomozg-VERSION-win32.zip: the exe, its manifest and a README.txt with
    CRLF line ends, in this order, dated as the changelog's last entry."""
    exe = given.exe or build_exe(work)
    version = product_version()
    with open(os.path.join(SOURCE, "res/windows-readme.txt"), encoding="utf-8") as f:
        readme = f.read().replace("@VERSION@", version)
    members = []
    for path in (exe, exe + ".manifest"):
        if not os.path.isfile(path):
            sys.exit(f"{path}: no such file; build the Windows program first (make exe)")
        with open(path, "rb") as f:
            members.append((os.path.basename(path), f.read()))
    # A byte order mark, so that every Notepad reads the Russian half.
    members.append(("README.txt", "\ufeff".encode() +
                    readme.replace("\n", "\r\n").encode("utf-8")))
    name = f"Boltomozg-{version}-win32.zip"
    write_zip(os.path.join(out, name), members)
    return name


def build_web_zip(page, out):
    """boltomozg-VERSION-web.zip: the installed page's files in a folder of that
    name, sorted, dated as the changelog's last entry, readable by all."""
    name = f"boltomozg-{product_version()}-web"
    members = []
    for member in sorted(os.listdir(page)):
        with open(os.path.join(page, member), "rb") as f:
            members.append((f"{name}/{member}", f.read()))
    write_zip(os.path.join(out, name + ".zip"), members)
    return name + ".zip"


# Each release file and what makes it, in the folder of the tree's copy, into
# the output folder, from what was given built (--exe, --page).
RELEASE_FILES = {
    "deb": build_package,
    "zip": build_zip,
    "web": lambda work, out, given: build_web_zip(given.page or build_page(work), out),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", help="the built Boltomozg.exe, its manifest beside it")
    parser.add_argument("--page", help="the page's files as installed (cmake --install "
                        "build/web --component page), for the web zip")
    parser.add_argument("--out", required=True, help="the folder for the release files")
    parser.add_argument("--files", nargs="+", choices=RELEASE_FILES, default=list(RELEASE_FILES),
                        help="which release files to make (all)")
    args = parser.parse_args()
    if args.exe is not None and not os.path.isfile(args.exe):
        sys.exit(f"{args.exe}: no such file; build the Windows program first (make exe)")
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="boltomozg-dist-") as work:
        names = [RELEASE_FILES[kind](work, args.out, args) for kind in args.files]
    with open(os.path.join(args.out, "SHA256SUMS"), "w") as sums:
        for name in sorted(names):
            with open(os.path.join(args.out, name), "rb") as f:
                sums.write(f"{hashlib.sha256(f.read()).hexdigest()}  {name}\n")
    print("\n".join(os.path.join(args.out, name) for name in sorted(names) + ["SHA256SUMS"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
