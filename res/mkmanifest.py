#!/usr/bin/python3
"""Writes Boltomozg.exe.manifest, the application manifest that Windows reads
from beside the program: the program's identity, the common controls of
today's look (version 6) and the settings that let Windows draw the boxes
sharp on a scaled display instead of stretching them as a bitmap.

    mkmanifest.py version.txt Boltomozg.exe.manifest

The identity's version is the FileVersion of version.txt (key, tab, value).
The exe carries no manifest of its own: a file beside it is the only one.
"""

import argparse
import sys

from mkversion import read_strings

TEMPLATE = """\
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <assemblyIdentity type="win32" name="Boltomozg" version="{version}" \
processorArchitecture="x86"/>
  <dependency>
    <dependentAssembly>
      <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" \
version="6.0.0.0" processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>
    </dependentAssembly>
  </dependency>
  <application xmlns="urn:schemas-microsoft-com:asm.v3">
    <windowsSettings>
      <dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>
      <dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">\
PerMonitorV2</dpiAwareness>
    </windowsSettings>
  </application>
</assembly>
"""


def file_version(path):
    version = dict(read_strings(path)).get("FileVersion")
    if version is None:
        sys.exit(f"{path}: no FileVersion")
    return version


def manifest(version):
    parts = version.split(".")
    if len(parts) != 4 or not all(p.isdigit() and int(p) < 65536 for p in parts):
        sys.exit(f"FileVersion {version!r} is not four numbers below 65536")
    # Without leading zeros: an identity's version is compared as numbers.
    return TEMPLATE.format(version=".".join(str(int(p)) for p in parts))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("strings", help="version.txt")
    parser.add_argument("output")
    args = parser.parse_args()
    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(manifest(file_version(args.strings)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
