#!/usr/bin/env python3
"""Draws the plot tool bar icons and cursors into icons/icons/Plot/.

Plain Python (zlib only): each shape is a distance test, sampled 4 x 4 per
pixel for smooth edges, composited over a transparent background.
Run from the repository root: python3 tools/draw_plot_icons.py
"""
import math
import os
import struct
import zlib

SAMPLES = 4


class Icon:
    def __init__(self, size):
        self.w, self.h = size
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(self.w)] for _ in range(self.h)]

    def shape(self, inside, colour):
        r, g, b, a = colour
        for y in range(self.h):
            for x in range(self.w):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES):
                            hits += 1
                if not hits:
                    continue
                cov = a * hits / (SAMPLES * SAMPLES)
                pr, pg, pb, pa = self.px[y][x]
                na = cov + pa * (1 - cov)
                if na == 0:
                    continue
                mix = lambda c, p: (c * cov + p * pa * (1 - cov)) / na
                self.px[y][x] = (mix(r, pr), mix(g, pg), mix(b, pb), na)

    def line(self, x1, y1, x2, y2, width, colour):
        def inside(px, py):
            dx, dy = x2 - x1, y2 - y1
            t = ((px - x1) * dx + (py - y1) * dy) / (dx * dx + dy * dy or 1)
            t = max(0.0, min(1.0, t))
            return math.hypot(px - (x1 + t * dx), py - (y1 + t * dy)) <= width / 2
        self.shape(inside, colour)

    def ring(self, cx, cy, radius, width, colour):
        self.shape(lambda px, py: abs(math.hypot(px - cx, py - cy) - radius) <= width / 2, colour)

    def disc(self, cx, cy, radius, colour):
        self.shape(lambda px, py: math.hypot(px - cx, py - cy) <= radius, colour)

    def rect(self, x1, y1, x2, y2, colour):
        self.shape(lambda px, py: x1 <= px <= x2 and y1 <= py <= y2, colour)

    def save(self, path):
        raw = b''
        for row in self.px:
            raw += b'\x00' + b''.join(
                struct.pack('BBBB', *(int(round(max(0, min(1, v)) * 255)) for v in (r, g, b, a)))
                for r, g, b, a in row)

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

        header = struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0)
        png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
        with open(path, 'wb') as f:
            f.write(png)


def rgb(hexcode, alpha=1.0):
    return tuple(int(hexcode[i:i + 2], 16) / 255 for i in (1, 3, 5)) + (alpha,)


BLUE = rgb('#2f5f8f')
DARK = rgb('#3a3f45')
GLASS = rgb('#dbe9f6', 0.9)
RED = rgb('#d23c32')
GREY = rgb('#8c959f')
WHITE = rgb('#ffffff')


def magnifier(icon, cx, cy, radius, handle, width=1.8):
    icon.disc(cx, cy, radius, GLASS)
    icon.ring(cx, cy, radius, width, BLUE)
    d = radius / math.sqrt(2)
    icon.line(cx + d + 0.6, cy + d + 0.6, cx + d + handle, cy + d + handle, width + 1.2, DARK)


def properties():
    icon = Icon((22, 22))
    for y, knob in ((5.5, 7), (11, 14), (16.5, 10)):
        icon.line(3, y, 19, y, 1.6, GREY)
        icon.disc(knob, y, 2.6, BLUE)
        icon.disc(knob, y, 1.2, WHITE)
    return icon


def value_inspector():
    icon = Icon((22, 22))
    points = [(2, 15), (6, 11), (9, 13), (13, 6), (16, 9), (20, 5)]
    for (x1, y1), (x2, y2) in zip(points, points[1:]):
        icon.line(x1, y1, x2, y2, 1.6, BLUE)
    icon.line(11, 2, 11, 20, 2.0, RED)
    icon.disc(11, 9.5, 2.0, RED)
    return icon


def zoom(sign):
    icon = Icon((22, 22))
    magnifier(icon, 9, 9, 6, 7)
    icon.line(6, 9, 12, 9, 1.8, DARK)
    if sign == '+':
        icon.line(9, 6, 9, 12, 1.8, DARK)
    return icon


def zoom_out_full():
    icon = Icon((22, 22))
    for x, y, dx, dy in ((1.5, 1.5, 1, 1), (20.5, 1.5, -1, 1), (1.5, 20.5, 1, -1), (20.5, 20.5, -1, -1)):
        icon.line(x, y, x + 4 * dx, y, 1.5, GREY)
        icon.line(x, y, x, y + 4 * dy, 1.5, GREY)
    magnifier(icon, 9.5, 9.5, 4.5, 5, 1.6)
    icon.line(7.5, 9.5, 11.5, 9.5, 1.5, DARK)
    return icon


def select():
    icon = Icon((22, 22))
    icon.rect(7, 2, 15, 20, rgb('#2f5f8f', 0.25))
    icon.line(7, 2, 7, 20, 1.4, BLUE)
    icon.line(15, 2, 15, 20, 1.4, BLUE)
    for x, d in ((1.5, 1), (20.5, -1)):
        icon.line(x, 11, x + 4.5 * d, 11, 1.4, DARK)
        icon.line(x, 11, x + 2.2 * d, 8.8, 1.4, DARK)
        icon.line(x, 11, x + 2.2 * d, 13.2, 1.4, DARK)
    return icon


def zoom_cursor():
    # Hot spot (7, 7): the centre of the lens.
    icon = Icon((16, 16))
    icon.disc(7, 7, 5.6, WHITE)
    magnifier(icon, 7, 7, 4.6, 5.5, 1.6)
    icon.line(5, 7, 9, 7, 1.3, DARK)
    icon.line(7, 5, 7, 9, 1.3, DARK)
    return icon


def select_cursor():
    # Hot spot (8, 8): the crossing of the hair lines.
    icon = Icon((17, 17))
    for width, colour in ((3.0, WHITE), (1.2, DARK)):
        icon.line(8.5, 0.5, 8.5, 6.5, width, colour)
        icon.line(8.5, 10.5, 8.5, 16.5, width, colour)
        icon.line(0.5, 8.5, 6.5, 8.5, width, colour)
        icon.line(10.5, 8.5, 16.5, 8.5, width, colour)
    icon.disc(8.5, 8.5, 1.0, RED)
    return icon


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'icons', 'icons', 'Plot')
    os.makedirs(out, exist_ok=True)
    for name, icon in (('Properties', properties()), ('ValueInspector', value_inspector()),
                       ('Zoom', zoom('+')), ('ZoomOut', zoom('-')), ('ZoomOutFull', zoom_out_full()),
                       ('Select', select()), ('ZoomCursor', zoom_cursor()),
                       ('SelectCursor', select_cursor())):
        icon.save(os.path.join(out, name + '.png'))


if __name__ == '__main__':
    main()
