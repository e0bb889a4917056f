#!/usr/bin/python3
"""The project's Python and shell, linted as its C++ is formatted.

    lint.py python SOURCE_DIR   flake8 (.flake8: 100 columns) over every Python
                                file, and one way of formatting strings: f-strings,
                                no % formatting, no str.format
    lint.py shell SOURCE_DIR    shellcheck over every shell script

A file is Python or shell by its name or by its first line.
"""
import ast
import os
import re
import subprocess
import sys

SKIPPED = {".git", "build", "node_modules", "__pycache__"}
SHEBANG = {"python": re.compile(rb"^#!.*python"), "shell": re.compile(rb"^#!.*\b(ba|da)?sh\b")}
SUFFIX = {"python": ".py", "shell": ".sh"}


def files(kind, top):
    for folder, subfolders, names in os.walk(top):
        subfolders[:] = sorted(d for d in subfolders if d not in SKIPPED)
        for name in sorted(names):
            path = os.path.join(folder, name)
            if name.endswith(SUFFIX[kind]):
                yield path
            elif "." not in name and os.path.isfile(path):
                with open(path, "rb") as f:
                    if SHEBANG[kind].match(f.readline()):
                        yield path


def old_string_formatting(path):
    """Where a string is formatted with % or str.format instead of an f-string."""
    with open(path, encoding="utf-8") as f:
        tree = ast.parse(f.read(), path)
    for node in ast.walk(tree):
        literal = None
        if isinstance(node, ast.BinOp) and isinstance(node.op, ast.Mod):
            literal = node.left
        elif (isinstance(node, ast.Call) and isinstance(node.func, ast.Attribute)
              and node.func.attr == "format"):
            literal = node.func.value
        if isinstance(literal, ast.Constant) and isinstance(literal.value, (str, bytes)):
            yield f"{path}:{node.lineno}: format strings with an f-string"


def main():
    kind, top = sys.argv[1], sys.argv[2]
    found = list(files(kind, top))
    if not found:
        sys.exit(f"no {kind} files under {top}")
    if kind == "python":
        faults = [fault for path in found for fault in old_string_formatting(path)]
        print("\n".join(faults))
        done = subprocess.run(["flake8", "--config", os.path.join(top, ".flake8"), *found])
        sys.exit(1 if faults or done.returncode else 0)
    sys.exit(subprocess.run(["shellcheck", *found]).returncode)


if __name__ == "__main__":
    main()
