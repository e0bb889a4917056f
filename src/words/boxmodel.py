#!/usr/bin/python3
"""The box model as src/messagebox.h defines it, for the scripts: the
results with their buttons' English names, the button sets with their buttons
left to right and what Esc gives, and the icons by the names that the tables
of words give their words (MB_ICONSTOP: "stop").

The header is the one definition; this reads its constants and its two
tables (BUTTONNAMES, BUTTONSETS) and exits where it finds them in no form it
knows; tests/unit/boxmodel_test.cpp checks the reading against the
compiler's. As a script it writes the model as lines of tabs, for the shell
scripts (or, for that test, as a C++ string literal), or the names of the
header's constants, one BOXCONSTANT(NAME) a line, for the Windows backend's
check of each against the SDK's value:

    boxmodel.py [--cpp FILE]    mask NAME VALUE; result VALUE NAME;
                                set VALUE BUTTONS ESCAPE ("-" for none); icon VALUE NAME
    boxmodel.py --names FILE
"""
import argparse
import os
import re
import sys

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "messagebox.h")

CONSTANT = re.compile(r"^constexpr std::u?int32_t (MB_\w+|ID\w+) = (0x[0-9A-Fa-f]+|\d+);$", re.M)
# A table's rows, wherever the lines break.
NAME_ROW = re.compile(r"\{\s*(ID\w+)\s*,\s*\"([^\"]+)\"\s*\}")
SET_ROW = re.compile(r"\{\s*(MB_\w+)\s*,\s*\{([\w,\s]+)\}\s*,\s*(\w+)\s*\}")


class Model:
    """CONSTANTS: the names of the style word's and the results' constants;
    TYPEMASK and ICONMASK; RESULTS: English name -> result, by result;
    BUTTON_SETS: set -> its buttons' names, left to right; ESCAPES: set ->
    the name of the button that Esc gives, None for none; ICONS: icon ->
    name; each set and icon by its value in the style word."""

    def __init__(self, path=HEADER):
        with open(path, encoding="utf-8") as f:
            text = f.read()

        def fail(what):
            sys.exit(f"{path}: {what} is not there in the form that boxmodel.py reads")

        def rows(kind, name, row, first):
            """The rows of `inline constexpr KIND NAME[] = {...};`, each
            starting with a constant whose name starts with FIRST."""
            found = re.search(rf"inline constexpr {kind} {name}\[\] = \{{(.*?)\n\}};", text, re.S)
            each = row.findall(found.group(1)) if found else []
            if not each or len(each) != found.group(1).count("{" + first):
                fail(f"{name}, a row of it")
            return each

        constants = {name: int(value, 0) for name, value in CONSTANT.findall(text)}
        self.CONSTANTS = list(constants)
        for mask in ("MB_TYPEMASK", "MB_ICONMASK"):
            if mask not in constants:
                fail(mask)
        self.TYPEMASK, self.ICONMASK = constants["MB_TYPEMASK"], constants["MB_ICONMASK"]

        def value(name):
            return constants[name] if name in constants else fail(name)

        names = {value(ident): name
                 for ident, name in rows("BUTTONNAME", "BUTTONNAMES", NAME_ROW, "ID")}
        self.RESULTS = {names[result]: result for result in sorted(names)}
        self.BUTTON_SETS, self.ESCAPES = {}, {}
        for kind, buttons, escape in rows("BUTTONSET", "BUTTONSETS", SET_ROW, "MB_"):
            results = [value(button.strip()) for button in buttons.split(",")]
            escape = value(escape) if escape != "0" else None
            if any(result not in names for result in results + [escape] if result is not None):
                fail(f"a name in BUTTONNAMES for every button of {kind}")
            self.BUTTON_SETS[value(kind)] = tuple(names[result] for result in results)
            self.ESCAPES[value(kind)] = names.get(escape)
        self.ICONS = {constants[name]: name[len("MB_ICON"):].lower() for name in constants
                      if name.startswith("MB_ICON") and name != "MB_ICONMASK"}

    def lines(self):
        """The model as tab-separated lines."""
        yield from (f"mask\t{name}\t{value:#x}" for name, value in
                    (("TYPEMASK", self.TYPEMASK), ("ICONMASK", self.ICONMASK)))
        yield from (f"result\t{result}\t{name}" for name, result in self.RESULTS.items())
        for kind, buttons in self.BUTTON_SETS.items():
            yield f"set\t{kind:#x}\t{' '.join(buttons)}\t{self.ESCAPES[kind] or '-'}"
        yield from (f"icon\t{icon:#x}\t{name}" for icon, name in self.ICONS.items())


MODEL = Model()
TYPEMASK, ICONMASK = MODEL.TYPEMASK, MODEL.ICONMASK
RESULTS, BUTTON_SETS, ESCAPES, ICONS = MODEL.RESULTS, MODEL.BUTTON_SETS, MODEL.ESCAPES, MODEL.ICONS


def set_name(kind):
    """A button set by its buttons' names joined: "OKCancel"."""
    return "".join(BUTTON_SETS[kind])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cpp", help="the C++ string literal to write instead")
    parser.add_argument("--names", help="the constants' names to write instead")
    options = parser.parse_args()
    if options.names:
        with open(options.names, "w", encoding="utf-8") as f:
            f.write("// Made by src/words/boxmodel.py from src/messagebox.h.\n"
                    + "".join(f"BOXCONSTANT({name})\n" for name in MODEL.CONSTANTS))
        return
    lines = "\n".join(MODEL.lines()) + "\n"
    if not options.cpp:
        sys.stdout.write(lines)
        return
    with open(options.cpp, "w", encoding="utf-8") as f:
        f.write(f"// Made by src/words/boxmodel.py from src/messagebox.h.\nR\"({lines})\"\n")


if __name__ == "__main__":
    main()
