#!/usr/bin/python3
"""Makes broken copies of Boltomozg.exe.manifest, one fault each, and expects
checkmanifest to reject every one for that fault; the manifest itself must
pass.

    broken_manifests.py Boltomozg.exe.manifest --version-file res/version.txt
"""

import argparse
import re
import sys

import checkmanifest
from rejections import rejected

IDENTITY = 'name="Boltomozg" version="2.6.0.0" processorArchitecture="x86"'
CONTROLS = 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'

# What is broken: a pattern of the text, its replacement wherever it matches,
# and what the check must say; None: a valid manifest that it must accept.
CASES = [
    ("an element left open", "</dependency>", "", "not well-formed XML"),
    ("UTF-16 declared for UTF-8 bytes", 'encoding="UTF-8"', 'encoding="UTF-16"',
     "declared encoding 'UTF-16'"),
    ("the root in no namespace", ' xmlns="urn:schemas-microsoft-com:asm.v1"', "",
     "root element assembly, not assembly of"),
    ("manifestVersion 2.0", 'manifestVersion="1.0"', 'manifestVersion="2.0"',
     "manifestVersion '2.0'"),
    ("no manifestVersion", ' manifestVersion="1.0"', "", "manifestVersion None"),
    ("a description after the identity, which is valid", "  <dependency>",
     "  <description>Болтомозг</description>\n  <dependency>", None),
    ("the dependency before the identity", None, None, "identity is not the first element"),
    ("a misspelt element", "dependency>", "dependancy>", "dependancy is not one"),
    ("the identity without its processor", ' processorArchitecture="x86"', "",
     "the program's identity: no processorArchitecture"),
    ("the identity for x86-64", 'processorArchitecture="x86"/>', 'processorArchitecture="amd64"/>',
     "not x86"),
    ("a version of three numbers", IDENTITY, IDENTITY.replace("2.6.0.0", "2.6.0"),
     "version '2.6.0' is not four numbers"),
    ("a version number of 65536", IDENTITY, IDENTITY.replace("2.6.0.0", "2.6.0.65536"),
     "is not four numbers below 65536"),
    ("a version other than the FileVersion", IDENTITY, IDENTITY.replace("2.6.0.0", "2.7.0.0"),
     "not the FileVersion"),
    ("a name with a blank", 'name="Boltomozg"', 'name="Bolto mozg"', "is not an assembly name"),
    ("an attribute an identity has not", 'type="win32" name="Boltomozg"',
     'type="win32" kind="app" name="Boltomozg"', "['kind']"),
    ("common controls 5.82", CONTROLS, CONTROLS.replace("6.0.0.0", "5.82.0.0"),
     "not exactly the common controls"),
    ("another public key", "6595b64144ccf1df", "6595b64144ccf1de",
     "not exactly the common controls"),
    ("two dependencies", "    </dependentAssembly>",
     "    </dependentAssembly>\n    <dependentAssembly/>", "2 elements under dependency"),
    ("dpiAware in the 2016 namespace", "2005/WindowsSettings", "2016/WindowsSettings",
     "dpiAware in http://schemas.microsoft.com/SMI/2016"),
    ("dpiAwareness in the application's namespace",
     ' xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings"', "",
     "dpiAwareness in urn:schemas-microsoft-com:asm.v3"),
    ("dpiAware yes", ">true/pm<", ">yes<", "dpiAware 'yes'"),
    ("dpiAwareness left out", r" *<dpiAwareness .*\n", "", "0 dpiAwareness settings"),
    ("the settings outside windowsSettings", r" *</?windowsSettings>\n", "",
     "0 windowsSettings elements"),
    ("the application in asm.v1", '<application xmlns="urn:schemas-microsoft-com:asm.v3">',
     "<application>", "application is not one that asm.v1 defines"),
]


def broken(text, old, new):
    if old is None:  # the identity moved behind the dependency
        start, end = text.index("  <assemblyIdentity"), text.index("  <dependency>")
        after = text.index("</dependency>\n") + len("</dependency>\n")
        return text[:start] + text[end:after] + text[start:end] + text[after:]
    changed, count = re.subn(old, new, text)
    if not count:
        sys.exit(f"the manifest has no {old!r} to break")
    return changed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("manifest")
    parser.add_argument("--version-file", required=True)
    args = parser.parse_args()
    version = checkmanifest.file_version(args.version_file)
    with open(args.manifest, encoding="utf-8") as f:
        original = f.read()
    faults = checkmanifest.check(original.encode(), version)
    if faults:
        print("the manifest itself does not pass the check:", *faults, sep="\n  ")
        return 1
    missed = 0
    for name, old, new, expected in CASES:
        faults = checkmanifest.check(broken(original, old, new).encode(), version)
        if expected is None:  # allowed: nothing to reject
            if faults:
                missed += 1
                print(f"REJECTED A VALID MANIFEST: {name}", *faults, sep="\n  ")
            else:
                print(f"accepted: {name}")
            continue
        if not rejected(name, faults, expected):
            missed += 1
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
