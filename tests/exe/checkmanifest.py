#!/usr/bin/python3
"""Checks Boltomozg.exe.manifest by the rules that Windows applies to an
application manifest before it starts the program: a manifest that breaks
them makes Windows refuse to start it ("side-by-side configuration is
incorrect"), and Wine starts it anyway, so Wine's run proves nothing here.

    checkmanifest.py Boltomozg.exe.manifest --version-file res/version.txt

The rules: well-formed XML in UTF-8; the root is `assembly` of the asm.v1
namespace with manifestVersion 1.0; its first element is the program's own
complete identity (win32, a name, a version of four numbers below 65536, the
processor); the version is the program's FileVersion; elements of asm.v1 are
only those that a manifest may hold, each once where only one may be; the
dependency is exactly the common controls 6.0.0.0 with their public key; the
display settings stand in the namespaces that define them, with values that
Windows knows. Prints every fault found and exits with 1 if there is any.
"""

import argparse
import re
import sys
import xml.etree.ElementTree as ET

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"

# The elements that asm.v1 defines under the root; others make the manifest invalid.
ROOT_CHILDREN = {"assemblyIdentity", "noInheritable", "noInherit", "description", "dependency",
                 "file", "comInterfaceExternalProxyStub", "windowClass", "trustInfo"}
IDENTITY_ATTRIBUTES = {"type", "name", "version", "processorArchitecture", "publicKeyToken",
                       "language"}
COMMON_CONTROLS = {"type": "win32", "name": "Microsoft.Windows.Common-Controls",
                   "version": "6.0.0.0", "processorArchitecture": "*",
                   "publicKeyToken": "6595b64144ccf1df", "language": "*"}
# Setting, its namespace, and the value that the program asks for.
SETTINGS = [("dpiAware", SETTINGS_2005, "true/pm"),
            ("dpiAwareness", SETTINGS_2016, "PerMonitorV2")]
# A name of an assembly: letters, digits, dots, dashes and underscores.
NAME = re.compile(r"^[A-Za-z0-9_][A-Za-z0-9_.-]*$")
VERSION = re.compile(r"^\d{1,5}\.\d{1,5}\.\d{1,5}\.\d{1,5}$")


def q(namespace, name):
    return f"{{{namespace}}}{name}"


def local(tag):
    return tag.rpartition("}")[2]


def file_version(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition("\t")
            if key == "FileVersion":
                return value
    sys.exit(f"{path}: no FileVersion")


def valid_version(text):
    return bool(VERSION.match(text)) and all(int(p) < 65536 for p in text.split("."))


def check(data, version):
    """All faults found in the manifest's bytes; empty when Windows would take it."""
    faults = []

    def expect(ok, message):
        if not ok:
            faults.append(message)
        return ok

    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        return [f"not UTF-8: {e}"]
    declaration = re.match(r"<\?xml[^>]*\?>", text.removeprefix("\ufeff"))
    if declaration:
        encoding = re.search(r"""encoding=["']([^"']*)["']""", declaration[0])
        expect(encoding is None or encoding[1].upper() == "UTF-8",
               f"declared encoding {encoding and encoding[1]!r}, but the bytes are UTF-8")
    try:
        root = ET.fromstring(data)
    except ET.ParseError as e:
        return faults + [f"not well-formed XML: {e}"]

    if not expect(root.tag == q(ASM_V1, "assembly"),
                  f"root element {root.tag}, not assembly of {ASM_V1}"):
        return faults
    expect(root.get("manifestVersion") == "1.0",
           f"manifestVersion {root.get('manifestVersion')!r}, not '1.0'")

    children = list(root)
    for child in children:
        if child.tag.startswith(f"{{{ASM_V1}}}"):
            expect(local(child.tag) in ROOT_CHILDREN,
                   f"element {local(child.tag)} is not one that asm.v1 defines")
        elif child.tag == q(ASM_V3, "application"):
            pass
        else:
            faults.append(f"element {child.tag} in a namespace that Windows does not read "
                          "under the root")
    identities = root.findall(q(ASM_V1, "assemblyIdentity"))
    expect(len(identities) == 1, f"{len(identities)} identities of the program, not 1")
    first = children[0] if children else None
    if expect(first is not None and first.tag == q(ASM_V1, "assemblyIdentity"),
              "the program's identity is not the first element"):
        check_identity(first, expect, "the program's identity")
        expect(first.get("type") == "win32", f"identity type {first.get('type')!r}, not win32")
        expect(first.get("processorArchitecture") == "x86",
               f"identity processorArchitecture {first.get('processorArchitecture')!r}, "
               "not x86 (a 32-bit program)")
        expect(first.get("version") == version,
               f"identity version {first.get('version')!r}, not the FileVersion {version!r}")
        expect(first.get("publicKeyToken") is None,
               "the program's identity has a public key, but the program is not signed")

    dependencies = root.findall(q(ASM_V1, "dependency"))
    assemblies = [a for d in dependencies for a in d]
    if expect(len(assemblies) == 1 and assemblies[0].tag == q(ASM_V1, "dependentAssembly"),
              f"{len(assemblies)} elements under dependency, not one dependentAssembly"):
        dependent = list(assemblies[0])
        if expect(len(dependent) == 1 and dependent[0].tag == q(ASM_V1, "assemblyIdentity"),
                  "the dependentAssembly is not one identity"):
            found = dict(dependent[0].attrib)
            check_identity(dependent[0], expect, "the dependency")
            expect(found == COMMON_CONTROLS,
                   f"dependency {found}, not exactly the common controls {COMMON_CONTROLS}")

    applications = root.findall(q(ASM_V3, "application"))
    settings = [s for a in applications for s in a.findall(q(ASM_V3, "windowsSettings"))]
    if expect(len(applications) == 1 and len(settings) == 1,
              f"{len(applications)} application and {len(settings)} windowsSettings elements "
              f"of {ASM_V3}, not one each"):
        found = list(settings[0])
        for name, namespace, value in SETTINGS:
            matches = [s for s in found if local(s.tag) == name]
            if not expect(len(matches) == 1, f"{len(matches)} {name} settings, not 1"):
                continue
            setting = matches[0]
            expect(setting.tag == q(namespace, name),
                   f"{name} in {setting.tag.partition('}')[0][1:] or 'no namespace'}, "
                   f"not in {namespace}: Windows ignores it there")
            expect((setting.text or "").strip() == value,
                   f"{name} {setting.text!r}, not {value!r}")
            expect(len(setting) == 0, f"{name} holds elements")
        expect(len(found) == len(SETTINGS),
               f"settings {[local(s.tag) for s in found]}, not exactly "
               f"{[name for name, _, _ in SETTINGS]}")
    return faults


def check_identity(identity, expect, what):
    """What Windows asks of every assemblyIdentity."""
    attributes = set(identity.attrib)
    expect(attributes <= IDENTITY_ATTRIBUTES,
           f"{what}: attributes {sorted(attributes - IDENTITY_ATTRIBUTES)} that an identity "
           "does not have")
    for needed in ("type", "name", "version"):
        expect(needed in attributes, f"{what}: no {needed}")
    expect("processorArchitecture" in attributes, f"{what}: no processorArchitecture")
    name = identity.get("name", "")
    expect(bool(NAME.match(name)), f"{what}: name {name!r} is not an assembly name")
    version = identity.get("version", "")
    expect(valid_version(version),
           f"{what}: version {version!r} is not four numbers below 65536")
    expect(len(identity) == 0, f"{what}: holds elements")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("manifest")
    parser.add_argument("--version-file", required=True, help="res/version.txt")
    args = parser.parse_args()
    with open(args.manifest, "rb") as f:
        data = f.read()
    faults = check(data, file_version(args.version_file))
    for fault in faults:
        print(f"{args.manifest}: {fault}")
    if faults:
        return 1
    print(f"{args.manifest}: a valid application manifest, {len(data)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
