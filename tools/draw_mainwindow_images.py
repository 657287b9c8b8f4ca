#!/usr/bin/env python3
"""Draws the main window's log-out and unlock icons (32 x 32) and its two
background images (splitter handle, light canvas) into icons/.

Uses the drawing helpers of draw_plot_icons.py.
Run from the repository root: python3 tools/draw_mainwindow_images.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_plot_icons import Icon, rgb  # noqa: E402

GREY = rgb('#5a5f66')
RED = rgb('#c8402f')


def person(icon):
    icon.disc(13, 10, 6, GREY)
    icon.shape(lambda px, py: py >= 18 and math.hypot((px - 13) / 11, (py - 29) / 10) <= 1, GREY)


def log_out():
    icon = Icon((32, 32))
    person(icon)
    # Arrow leaving to the right.
    icon.line(19, 22, 29, 22, 2.6, RED)
    icon.line(25, 18, 29.5, 22, 2.6, RED)
    icon.line(25, 26, 29.5, 22, 2.6, RED)
    return icon


def unlock():
    icon = Icon((32, 32))
    icon.rect(6, 15, 26, 29, GREY)
    # The shackle swung open: its right leg is free of the body.
    icon.shape(lambda px, py: py <= 10 and abs(math.hypot(px - 20, py - 10) - 6) <= 1.6, GREY)
    icon.rect(24.4, 10, 27.6, 13, GREY)
    icon.rect(12.4, 10, 15.6, 15, GREY)
    icon.disc(16, 21, 2.2, rgb('#ffffff'))
    icon.rect(15.2, 21, 16.8, 25, rgb('#ffffff'))
    return icon


def splitter():
    # A one pixel handle drawn as a soft grey line, tiled along the splitter.
    icon = Icon((1, 32))
    icon.rect(0, 0, 1, 32, rgb('#b4b9bf'))
    return icon


def light_canvas():
    icon = Icon((64, 64))
    icon.rect(0, 0, 64, 64, rgb('#f2f3f5'))
    return icon


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'icons')
    log_out().save(os.path.join(root, 'icons', 'MainWindow', 'log_out.png'))
    unlock().save(os.path.join(root, 'icons', 'MainWindow', 'Unlock.png'))
    os.makedirs(os.path.join(root, 'images', 'MainWindow'), exist_ok=True)
    splitter().save(os.path.join(root, 'images', 'MainWindow', 'Splitter.png'))
    light_canvas().save(os.path.join(root, 'images', 'MainWindow', 'LightCanvas.png'))


if __name__ == '__main__':
    main()
