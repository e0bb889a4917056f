#!/usr/bin/python3
"""The committed icon is what res/drawicon.py draws: neither was changed
without the other.

    icon_matches_drawing.py RES_DIR
"""

import os
import sys

import drawicon  # from res/, on the path that the test sets

committed_path = os.path.join(sys.argv[1], "boltomozg.ico")
with open(committed_path, "rb") as f:
    committed = f.read()
drawn = drawicon.icon()
if committed != drawn:
    differing = sum(a != b for a, b in zip(committed, drawn)) + abs(len(committed) - len(drawn))
    sys.exit(f"{committed_path} differs from the drawing in {differing} bytes: "
             "run res/drawicon.py --ico res/boltomozg.ico")
print(f"{committed_path}: {len(committed)} bytes, as drawn")
