#!/usr/bin/python3
"""Makes the release files: the Debian package of the Linux program, the
Windows program's zip, the page's zip for web hosts, and SHA256SUMS over them.

    dist.py --exe build/windows/Boltomozg.exe [--page INSTALLED_PAGE] --out build/dist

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
    """The tree's files but those git ignores; outside git, all but build/."""
    listed = subprocess.run(["git", "-C", SOURCE, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], capture_output=True)
    if listed.returncode == 0:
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


def build_package(work, out):
    tree = os.path.join(work, f"boltomozg-{changelog('Version').split('-')[0]}")
    copy_tree(tree)
    # A build started from make must not join that make's job server; no
    # debug symbols package: a release folder has no use for it.
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    env["DEB_BUILD_OPTIONS"] = " ".join([env.get("DEB_BUILD_OPTIONS", ""), "noddebs"]).strip()
    subprocess.run(["dpkg-buildpackage", "-us", "-uc", "-b",
                    f"-j{len(os.sched_getaffinity(0))}"],
                   cwd=tree, env=env, stdin=subprocess.DEVNULL, check=True)
    debs = [name for name in os.listdir(work) if name.endswith(".deb")]
    if len(debs) != 1:
        sys.exit(f"expected one package from dpkg-buildpackage, found {debs}")
    shutil.copy(os.path.join(work, debs[0]), os.path.join(out, debs[0]))
    return debs[0]


def build_zip(exe, out):
    """Boltomozg-VERSION-win32.zip: the exe and a README.txt with CRLF line ends,
    in this order, dated as the changelog's last entry."""
    version = product_version()
    with open(os.path.join(SOURCE, "res/windows-readme.txt"), encoding="utf-8") as f:
        readme = f.read().replace("@VERSION@", version)
    with open(exe, "rb") as f:
        program = f.read()
    stamp = time.gmtime(int(changelog("Timestamp")))[:6]
    name = f"Boltomozg-{version}-win32.zip"
    with zipfile.ZipFile(os.path.join(out, name), "w") as archive:
        # A byte order mark, so that every Notepad reads the Russian half.
        for member, data in (("Boltomozg.exe", program),
                             ("README.txt", "\ufeff".encode() +
                              readme.replace("\n", "\r\n").encode("utf-8"))):
            info = zipfile.ZipInfo(member, stamp)
            info.create_system = 0  # made for Windows: no Unix modes
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)
    return name


def build_web_zip(page, out):
    """boltomozg-VERSION-web.zip: the installed page's files in a folder of that
    name, sorted, dated as the changelog's last entry, readable by all."""
    version = product_version()
    stamp = time.gmtime(int(changelog("Timestamp")))[:6]
    name = f"boltomozg-{version}-web"
    with zipfile.ZipFile(os.path.join(out, name + ".zip"), "w") as archive:
        for member in sorted(os.listdir(page)):
            with open(os.path.join(page, member), "rb") as f:
                data = f.read()
            info = zipfile.ZipInfo(f"{name}/{member}", stamp)
            info.create_system = 3
            info.external_attr = 0o100644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)
    return name + ".zip"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True, help="the built Boltomozg.exe")
    parser.add_argument("--page", help="the page's files as installed (cmake --install "
                        "build/web --component page), for the web zip")
    parser.add_argument("--out", required=True, help="the folder for the release files")
    args = parser.parse_args()
    if not os.path.isfile(args.exe):
        sys.exit(f"{args.exe}: no such file; build the Windows program first (make exe)")
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="boltomozg-dist-") as work:
        names = [build_package(work, args.out), build_zip(args.exe, args.out)]
    if args.page:
        names.append(build_web_zip(args.page, args.out))
    with open(os.path.join(args.out, "SHA256SUMS"), "w") as sums:
        for name in sorted(names):
            with open(os.path.join(args.out, name), "rb") as f:
                sums.write(f"{hashlib.sha256(f.read()).hexdigest()}  {name}\n")
    print("\n".join(os.path.join(args.out, name) for name in sorted(names) + ["SHA256SUMS"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
