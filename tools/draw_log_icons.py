#!/usr/bin/env python3
"""Draws the log level icons (48 x 48) into icons/icons/Log/.

Uses the drawing helpers of draw_plot_icons.py.
Run from the repository root: python3 tools/draw_log_icons.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_plot_icons import Icon, rgb  # noqa: E402

WHITE = rgb('#ffffff')


def info():
    icon = Icon((48, 48))
    icon.disc(24, 24, 21, rgb('#1f5fd0'))
    icon.disc(24, 13.5, 3.2, WHITE)
    icon.rect(21, 20, 27, 36, WHITE)
    return icon


def warning():
    icon = Icon((48, 48))
    ax, ay, bx, by, cx, cy = 24, 3, 45, 43, 3, 43

    def triangle(px, py):
        def side(x1, y1, x2, y2):
            return (x2 - x1) * (py - y1) - (y2 - y1) * (px - x1)
        s1, s2, s3 = side(ax, ay, bx, by), side(bx, by, cx, cy), side(cx, cy, ax, ay)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
    icon.shape(triangle, rgb('#ff6600'))
    icon.line(24, 16, 24, 30, 5, WHITE)
    icon.disc(24, 36.5, 2.8, WHITE)
    return icon


def error():
    icon = Icon((48, 48))
    icon.disc(24, 24, 21, rgb('#e00000'))
    icon.line(15, 15, 33, 33, 5.5, WHITE)
    icon.line(33, 15, 15, 33, 5.5, WHITE)
    return icon


def debug():
    icon = Icon((48, 48))
    body = rgb('#a0522d')
    for side in (-1, 1):
        for y, slope in ((19, -5), (27, 0), (35, 5)):
            icon.line(24 + side * 8, y, 24 + side * 18, y + slope, 3, body)
        icon.line(24 + side * 4, 10, 24 + side * 9, 4, 2.5, body)
    icon.shape(lambda px, py: ((px - 24) / 10) ** 2 + ((py - 27) / 15) ** 2 <= 1, body)
    icon.disc(24, 11, 6, body)
    icon.line(24, 15, 24, 41, 1.5, WHITE)
    return icon


def main():
    out = os.path.join('icons', 'icons', 'Log')
    os.makedirs(out, exist_ok=True)
    for name, draw in (('Info', info), ('Warning', warning), ('Error', error), ('Debug', debug)):
        draw().save(os.path.join(out, name + '.png'))


if __name__ == '__main__':
    main()
