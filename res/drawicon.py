#!/usr/bin/python3
"""Draws the program's icon: a pink brain with a bolt in it, chattering in a
speech bubble.

The picture is described on a 32 by 32 grid and rendered at any size with
supersampling, so that its edges come out soft in the alpha channel. Below 32
pixels a simpler picture is drawn, its lines one pixel wide on the pixel grid:
the folds, the bubble's dots and the bolt's cross would smear otherwise.

    drawicon.py --ico boltomozg.ico        the 32x32 icon the build binds
    drawicon.py --png 16 boltomozg-16.png  a rendering at any size, e.g. for a
                                           desktop's icon theme
    drawicon.py --svg boltomozg.svg        the picture as SVG, sharp at any size
"""

import argparse
import math
import struct
import sys
import zlib

# Colours, as (red, green, blue).
BRAIN = (242, 150, 178)
BRAIN_LIGHT = (252, 200, 214)
BRAIN_LINE = (150, 48, 88)
FOLD = (196, 84, 124)
BUBBLE = (255, 255, 255)
BUBBLE_LINE = (38, 70, 122)
BOLT = (150, 160, 172)
BOLT_LIGHT = (226, 232, 238)
BOLT_LINE = (54, 62, 74)


# Signed distances on the 32-unit grid: negative inside a shape.
def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = min(1.0, max(0.0, t))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def stroke(points, width):
    """A line through the points, width units wide, with round ends."""
    pairs = list(zip(points, points[1:]))
    half = width / 2
    return lambda x, y: min(segment_distance(x, y, *a, *b) for a, b in pairs) - half


def rounded_box(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def distance(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r

    return distance


def polygon(points):
    """Inside test only (distance -1 or 1): enough for a small filled shape."""

    def distance(x, y):
        inside = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return -1.0 if inside else 1.0

    return distance


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def inset(shape, by):
    return lambda x, y: shape(x, y) + by


def clip(shape, within):
    return lambda x, y: max(shape(x, y), within(x, y))


def shaded(dark, light, x0, y0, x1, y1):
    """A colour that goes from light at (x0, y0) to dark at (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def colour(x, y):
        t = min(1.0, max(0.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        return tuple(l + (d - l) * t for d, l in zip(dark, light))

    return colour


# The brain: two hemispheres seen from above, made of bumps (centre, radius),
# in pixels of the 32-pixel icon.
BRAIN_BUMPS = [(8.0, 17.5, 6.0), (11.5, 12.5, 5.5), (17.0, 12.0, 5.0), (21.0, 17.0, 5.5),
               (19.5, 23.5, 5.5), (13.5, 25.5, 5.5), (7.5, 24.0, 5.0), (14.0, 19.0, 7.0)]


# The brain's folds: (points, width) of each line, drawn inside the brain.
FOLDS = [
    ([(14.2, 7.5), (13.4, 12.0), (14.6, 16.0), (13.6, 20.0), (14.4, 24.0), (13.8, 30.0)], 1.1),
    ([(4.5, 17.0), (7.5, 15.5), (9.5, 17.5)], 1.0),
    ([(9.0, 10.0), (10.5, 12.5), (9.0, 14.0)], 1.0),
    ([(5.0, 23.5), (8.0, 22.0), (10.0, 24.5), (9.0, 27.5)], 1.0),
    ([(17.5, 9.0), (18.0, 12.0), (20.5, 13.0)], 1.0),
    ([(18.0, 17.0), (21.0, 16.5), (23.0, 19.0)], 1.0),
    ([(17.0, 22.0), (18.5, 25.0), (17.0, 28.5)], 1.0),
]
BRAIN_INSET = 1.3
# The bolt's head, a hexagon rounded by a circle, and its cross.
BOLT_CENTRE = 25.0
HEAD = (5.0, 4.3)  # the hexagon's radius, the circle's
HEAD_INNER = (3.9, 3.2)
SLOT = ([(25.0, 22.4), (25.0, 27.6)], [(22.4, 25.0), (27.6, 25.0)], 1.2)
# The bubble: a rounded box and its tail, the same inside, and three dots.
BUBBLE_BOX, BUBBLE_TAIL = (17.0, 0.8, 31.2, 11.2, 4.0), [(19.0, 9.5), (23.5, 9.5), (17.0, 14.5)]
INNER_BOX, INNER_TAIL = (18.3, 2.1, 29.9, 9.9, 2.8), [(20.3, 9.0), (22.0, 9.0), (18.9, 11.8)]
DOTS = [(20.6, 6.0, 1.35), (24.1, 6.0, 1.35), (27.6, 6.0, 1.35)]
# Where each shading goes from light to dark.
BRAIN_SHADE = (6.0, 9.0, 20.0, 28.0)
BOLT_SHADE = (22.0, 22.0, 28.0, 28.0)


def hexagon_points(radius):
    return [(BOLT_CENTRE + radius * math.cos(math.radians(a)),
             BOLT_CENTRE + radius * math.sin(math.radians(a))) for a in range(0, 360, 60)]


def picture():
    """The layers, top first: (shape, colour or colour function)."""
    # Two hemispheres seen from above, made of bumps so that they read as a
    # brain even at 32 pixels; the bottom right is left for the bolt.
    brain = union(*(circle(x, y, r) for x, y, r in BRAIN_BUMPS))
    inner = inset(brain, BRAIN_INSET)
    folds = clip(union(*(stroke(points, width) for points, width in FOLDS)), inner)

    # The bolt: a hexagonal head screwed into the brain's lower right.
    head = union(polygon(hexagon_points(HEAD[0])), circle(BOLT_CENTRE, BOLT_CENTRE, HEAD[1]))
    head_inner = union(polygon(hexagon_points(HEAD_INNER[0])),
                       circle(BOLT_CENTRE, BOLT_CENTRE, HEAD_INNER[1]))
    # A cross in the head, not a single slash, which would read as "forbidden".
    slot = clip(union(stroke(SLOT[0], SLOT[2]), stroke(SLOT[1], SLOT[2])), head_inner)

    # The speech bubble with three dots: the brain is talking.
    bubble = union(rounded_box(*BUBBLE_BOX), polygon(BUBBLE_TAIL))
    bubble_inner = union(rounded_box(*INNER_BOX), polygon(INNER_TAIL))
    dots = union(*(circle(x, y, r) for x, y, r in DOTS))

    return [
        (dots, BUBBLE_LINE),
        (bubble_inner, BUBBLE),
        (bubble, BUBBLE_LINE),
        (slot, BOLT_LINE),
        (head_inner, shaded(BOLT, BOLT_LIGHT, *BOLT_SHADE)),
        (head, BOLT_LINE),
        (folds, FOLD),
        (inner, shaded(BRAIN, BRAIN_LIGHT, *BRAIN_SHADE)),
        (brain, BRAIN_LINE),
    ]


def svg_text():
    """The same picture as SVG on its 32-unit grid, bottom layer first: sharp
    at any size (the page's icon and logo)."""
    def colour(rgb):
        return f"#{rgb[0]:02x}{rgb[1]:02x}{rgb[2]:02x}"

    def number(v):
        return f"{v:.2f}".rstrip("0").rstrip(".")

    def points(ps):
        return " ".join(f"{number(x)},{number(y)}" for x, y in ps)

    def circles(bumps, fill, grow=0.0):
        return "".join(f'<circle cx="{number(x)}" cy="{number(y)}" r="{number(r - grow)}" '
                       f'fill="{fill}"/>' for x, y, r in bumps)

    def gradient(name, light, dark, x0, y0, x1, y1):
        return (f'<linearGradient id="{name}" gradientUnits="userSpaceOnUse" x1="{number(x0)}" '
                f'y1="{number(y0)}" x2="{number(x1)}" y2="{number(y1)}">'
                f'<stop offset="0" stop-color="{colour(light)}"/>'
                f'<stop offset="1" stop-color="{colour(dark)}"/></linearGradient>')

    def head(radii, fill):
        return (f'<polygon points="{points(hexagon_points(radii[0]))}" fill="{fill}"/>'
                f'<circle cx="{number(BOLT_CENTRE)}" cy="{number(BOLT_CENTRE)}" '
                f'r="{number(radii[1])}" fill="{fill}"/>')

    def box(x0, y0, x1, y1, r, fill):
        return (f'<rect x="{number(x0)}" y="{number(y0)}" width="{number(x1 - x0)}" '
                f'height="{number(y1 - y0)}" rx="{number(r)}" fill="{fill}"/>')

    def lines(strokes, fill, clip_id):
        return "".join(f'<polyline points="{points(ps)}" fill="none" stroke="{fill}" '
                       f'stroke-width="{number(w)}" stroke-linecap="round" '
                       f'stroke-linejoin="round" clip-path="url(#{clip_id})"/>'
                       for ps, w in strokes)

    defs = (gradient("brain", BRAIN_LIGHT, BRAIN, *BRAIN_SHADE) +
            gradient("bolt", BOLT_LIGHT, BOLT, *BOLT_SHADE) +
            f'<clipPath id="inner">{circles(BRAIN_BUMPS, "#000", BRAIN_INSET)}</clipPath>' +
            f'<clipPath id="head">{head(HEAD_INNER, "#000")}</clipPath>')
    body = (circles(BRAIN_BUMPS, colour(BRAIN_LINE)) +
            circles(BRAIN_BUMPS, "url(#brain)", BRAIN_INSET) +
            lines(FOLDS, colour(FOLD), "inner") +
            head(HEAD, colour(BOLT_LINE)) + head(HEAD_INNER, "url(#bolt)") +
            lines([(SLOT[0], SLOT[2]), (SLOT[1], SLOT[2])], colour(BOLT_LINE), "head") +
            box(*BUBBLE_BOX, colour(BUBBLE_LINE)) +
            f'<polygon points="{points(BUBBLE_TAIL)}" fill="{colour(BUBBLE_LINE)}"/>' +
            box(*INNER_BOX, colour(BUBBLE)) +
            f'<polygon points="{points(INNER_TAIL)}" fill="{colour(BUBBLE)}"/>' +
            circles(DOTS, colour(BUBBLE_LINE)))
    return (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">'
            f"<defs>{defs}</defs>{body}</svg>\n")


def small_picture(size):
    """The picture for fewer than 32 pixels: the same brain, bubble and bolt,
    every line one pixel wide and on the pixel grid, with fewer folds."""
    p = 32.0 / size  # one pixel in grid units

    def middle(v):
        """The middle of the pixel that v falls in: a one-pixel line there is sharp."""
        return (math.floor(v / p) + 0.5) * p

    def box(x0, y0, x1, y1, r=0.0):
        """A box given in whole pixels."""
        return rounded_box(x0 * p, y0 * p, x1 * p, y1 * p, r * p)

    brain = union(*(circle(x, y, r) for x, y, r in BRAIN_BUMPS))
    inner = inset(brain, p)
    fissure = middle(14.0)
    left, right = middle(17.0), middle(18.0)
    folds = clip(union(
        stroke([(fissure, 6.0), (fissure, 31.0)], p),
        stroke([(3.0, left), (middle(7.5), left)], p),
        stroke([(middle(20.5), right), (26.0, right)], p),
    ), inner)

    # The bolt's head: a hexagon around a plus sign, both centred on a pixel.
    cx = cy = middle(25.0)
    radius, arm = 3.0 * p if size < 20 else 5.0, max(1, round(2.6 / p)) * p
    hexagon = [(cx + radius * math.cos(math.radians(a)), cy + radius * math.sin(math.radians(a)))
               for a in range(0, 360, 60)]
    head = union(polygon(hexagon), circle(cx, cy, radius * 0.87))
    head_inner = inset(head, p)
    slot = union(stroke([(cx, cy - arm), (cx, cy + arm)], p * 0.999),
                 stroke([(cx - arm, cy), (cx + arm, cy)], p * 0.999))
    if size < 20:
        slot = box(cx / p - 0.5, cy / p - 0.5, cx / p + 0.5, cy / p + 0.5)  # no room for a cross

    # The bubble in the top right corner: an outline, a pixel of white, then
    # three square dots a pixel apart (two pixels each from 20 pixels up).
    dot = 1 if size < 20 else 2
    width, height = 3 * dot + 6, dot + 4
    x0 = size - width
    bubble = union(box(x0, 0, size, height, 1.0),
                   polygon([(x0 * p + p, height * p - p), (x0 * p + 3 * p, height * p - p),
                            (x0 * p - p * 0.5, height * p + 2 * p)]))
    bubble_inner = box(x0 + 1, 1, size - 1, height - 1)
    dots = union(*(box(x0 + 2 + i * (dot + 1), 2, x0 + 2 + i * (dot + 1) + dot, 2 + dot)
                   for i in range(3)))

    return [
        (dots, BUBBLE_LINE),
        (bubble_inner, BUBBLE),
        (bubble, BUBBLE_LINE),
        (slot, BOLT_LINE),
        (head_inner, shaded(BOLT, BOLT_LIGHT, cx - 3.0, cy - 3.0, cx + 3.0, cy + 3.0)),
        (head, BOLT_LINE),
        (folds, FOLD),
        (inner, shaded(BRAIN, BRAIN_LIGHT, 6.0, 9.0, 20.0, 28.0)),
        (brain, BRAIN_LINE),
    ]


def render(size, samples):
    """Rows of (red, green, blue, alpha) pixels, the top row first."""
    layers = picture() if size >= 32 else small_picture(size)
    scale = 32.0 / size
    step = 1.0 / samples
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            red = green = blue = hits = 0.0
            for sy in range(samples):
                y = (py + (sy + 0.5) * step) * scale
                for sx in range(samples):
                    x = (px + (sx + 0.5) * step) * scale
                    for shape, colour in layers:
                        if shape(x, y) < 0:
                            r, g, b = colour(x, y) if callable(colour) else colour
                            red, green, blue, hits = red + r, green + g, blue + b, hits + 1
                            break
            if hits:
                row.append((round(red / hits), round(green / hits), round(blue / hits),
                            round(255 * hits / (samples * samples))))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def ico_bytes(rows):
    """One 32-bit image: directory, bitmap header, pixels bottom up, zero mask."""
    size = len(rows)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask = bytes(((size + 31) // 32) * 4 * size)
    # Width, height (colour image and mask), planes, bits, BI_RGB, image size,
    # 100 pixels per metre each way, no palette.
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(pixels), 100, 100,
                         0, 0)
    image = header + pixels + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image),
                        len(directory) + 16)
    return directory + entry + image


def png_bytes(rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))

    size = len(rows)
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon():
    """The bytes of boltomozg.ico."""
    return ico_bytes(render(32, 8))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ico", metavar="FILE", help="write the 32x32 icon")
    parser.add_argument("--png", nargs=2, action="append", default=[], metavar=("SIZE", "FILE"),
                        help="write a PNG of SIZE by SIZE pixels")
    parser.add_argument("--svg", metavar="FILE", help="write the picture as SVG")
    args = parser.parse_args()
    if not args.ico and not args.png and not args.svg:
        parser.error("nothing to write")
    if args.svg:
        with open(args.svg, "w", encoding="utf-8") as f:
            f.write(svg_text())
    if args.ico:
        with open(args.ico, "wb") as f:
            f.write(icon())
    for size, name in args.png:
        size = int(size)
        # Fewer samples a pixel at large sizes: the edges stay as soft.
        with open(name, "wb") as f:
            f.write(png_bytes(render(size, max(2, 8 * 32 // size))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
