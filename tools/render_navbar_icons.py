#!/usr/bin/env python3
"""Renders the navigation bar images into icons/icons/NavBar/.

Pure Python (zlib + struct), so it runs wherever python3 does. Each image is
drawn from a few geometric layers, sampled 5 x 5 per pixel for smooth edges.
Run from anywhere: python3 tools/render_navbar_icons.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "icons", "icons", "NavBar")
SAMPLES = 5

GREY = (112, 112, 112, 255)        # arrows and icons on the grey bar
GREY_LIGHT = (150, 150, 150, 255)  # icons at rest on the grey bar
GREY_DARK = (70, 70, 70, 255)      # icons under the pointer on the grey bar
WHITE = (255, 255, 255, 255)
WHITE_SOFT = (255, 255, 255, 170)  # icons at rest on a selected row
INK = (84, 104, 140, 255)          # symbol cut into a white disc


def write_png(path, width, height, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(width, height, layers):
    """layers: list of (inside(x, y) -> bool, rgba); later layers paint over earlier ones."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    c = [0.0, 0.0, 0.0, 0.0]
                    for inside, rgba in layers:
                        if inside(x, y):
                            a = rgba[3] / 255.0
                            c = [rgba[0] * a + c[0] * (1 - a), rgba[1] * a + c[1] * (1 - a),
                                 rgba[2] * a + c[2] * (1 - a), a + c[3] * (1 - a)]
                    for i in range(4):
                        acc[i] += c[i]
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha <= 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(acc[i] / n / alpha)) for i in range(3))
                           + (int(round(alpha * 255)),))
        rows.append(row)
    return rows


# Shapes ---------------------------------------------------------------------

def triangle(p1, p2, p3):
    def side(a, b, x, y):
        return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])

    def inside(x, y):
        d1, d2, d3 = side(p1, p2, x, y), side(p2, p3, x, y), side(p3, p1, x, y)
        neg = d1 < 0 or d2 < 0 or d3 < 0
        pos = d1 > 0 or d2 > 0 or d3 > 0
        return not (neg and pos)
    return inside


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def plus(cx, cy, arm, half):
    return lambda x, y: (abs(x - cx) <= arm and abs(y - cy) <= half) or \
                        (abs(y - cy) <= arm and abs(x - cx) <= half)


def minus(cx, cy, arm, half):
    return lambda x, y: abs(x - cx) <= arm and abs(y - cy) <= half


def gear(cx, cy, outer, inner, hole, teeth=8):
    def inside(x, y):
        dx, dy = x - cx, y - cy
        d = math.hypot(dx, dy)
        if d < hole:
            return False
        angle = (math.atan2(dy, dx) / (2 * math.pi) * teeth) % 1.0
        r = outer if 0.25 <= angle < 0.75 else inner
        return d <= r
    return inside


def menu_chevron(cx, cy, w, h):
    return triangle((cx - w / 2, cy - h / 2), (cx + w / 2, cy - h / 2), (cx, cy + h / 2))


# Images ---------------------------------------------------------------------

def arrow_collapsed(colour):
    return [(triangle((3.0, 6.0), (3.0, 14.0), (8.0, 10.0)), colour)]


def arrow_expanded(colour):
    return [(triangle((1.5, 7.5), (8.5, 7.5), (5.0, 12.5)), colour)]


def symbol_icon(width, height, symbol, style):
    """A disc of radius 6 with a symbol; style: rest, hover, rest-selected, hover-selected."""
    cx, cy = width / 2.0, height / 2.0
    r = min(6.0, height / 2.0 - 0.6)
    if style == "rest":
        return [(ring(cx, cy, r, 1.3), GREY_LIGHT), (symbol(cx, cy), GREY_LIGHT)]
    if style == "hover":
        return [(disc(cx, cy, r), GREY_DARK), (symbol(cx, cy), WHITE)]
    if style == "rest-selected":
        return [(ring(cx, cy, r, 1.3), WHITE_SOFT), (symbol(cx, cy), WHITE_SOFT)]
    return [(disc(cx, cy, r), WHITE), (symbol(cx, cy), INK)]


def gear_icon(width, height, colour):
    cx, cy = width / 2.0, height / 2.0
    return [(gear(cx, cy, 6.4, 4.6, 2.0), colour)]


SYMBOLS = {
    "Context": lambda cx, cy: menu_chevron(cx, cy + 0.3, 6.0, 3.6),
    "Add": lambda cx, cy: plus(cx, cy, 3.4, 0.75),
    "Remove": lambda cx, cy: minus(cx, cy, 3.4, 0.75),
}

# name: (width, height, layers)
IMAGES = {
    "Blank": (10, 20, []),
    "ArrowCollapsed": (10, 20, arrow_collapsed(GREY)),
    "ArrowExpanded": (10, 20, arrow_expanded(GREY)),
    "ArrowCollapsedSelected": (10, 20, arrow_collapsed(WHITE)),
    "ArrowExpandedSelected": (10, 20, arrow_expanded(WHITE)),
    "PreferencesInactive": (16, 20, gear_icon(16, 20, GREY_LIGHT)),
    "PreferencesActive": (16, 20, gear_icon(16, 20, GREY_DARK)),
    "PreferencesInactiveSelected": (14, 14, gear_icon(14, 14, WHITE_SOFT)),
    "PreferencesActiveSelected": (16, 20, gear_icon(16, 20, WHITE)),
}

for kind, widths in (("Context", (14, 14, 14, 14)), ("Add", (25, 25, 25, 25)),
                     ("Remove", (16, 16, 25, 25))):
    rest, hover, rest_selected, hover_selected = widths
    sym = SYMBOLS[kind]
    IMAGES[kind + "Inactive"] = (rest, 20, symbol_icon(rest, 20, sym, "rest"))
    IMAGES[kind + "Active"] = (hover, 20, symbol_icon(hover, 20, sym, "hover"))
    IMAGES[kind + "InactiveSelected"] = (rest_selected, 20,
                                         symbol_icon(rest_selected, 20, sym, "rest-selected"))
    IMAGES[kind + "ActiveSelected"] = (hover_selected, 20,
                                       symbol_icon(hover_selected, 20, sym, "hover-selected"))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (w, h, layers) in sorted(IMAGES.items()):
        write_png(os.path.join(OUT, name + ".png"), w, h, render(w, h, layers))
        print("%s.png %dx%d" % (name, w, h))


if __name__ == "__main__":
    main()
