"""The report of a check run on a broken copy: one line for a copy rejected
for its fault, the check's whole answer for one that is not."""


def rejected(name, faults, expected):
    """Whether one of `faults` names `expected`; says which, or what the
    check said instead."""
    matching = [f for f in faults if expected in f]
    if matching:
        print(f"rejected: {name}: {matching[0]}")
        return True
    print(f"NOT REJECTED FOR {expected!r}: {name}", *faults, sep="\n  ")
    return False
