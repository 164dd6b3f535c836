#!/usr/bin/env python3
"""Draws the image finder's program icon into imagefinder/win32/res/Pixseek.ico:
a dark screen with a small picture tile on it and a red aiming mark over the
tile, at each icon size (see icon_art.py). Flat colours only, so that the
file stays small: the images of 40 pixels and more are PNG-compressed."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from icon_art import ICON_SIZES, Art, write_ico  # noqa: E402

# The images from this size up are stored PNG-compressed.
PNG_FROM = 40


def draw_icon(n):
    a = Art(n)
    S = a.snap
    sw = a.stroke(1.0)
    # The screen: a dark blue rounded square with a lighter edge.
    a.round_rect(S(1), S(2), S(31), S(30), a.u(3), (36, 70, 120))
    a.round_rect(S(1) + sw, S(2) + sw, S(31) - sw, S(30) - sw, max(0.0, a.u(3) - sw), (20, 36, 66))
    # The tile that is looked for: a small light picture.
    a.rect(S(10), S(11), S(22), S(21), (250, 214, 90))
    if n >= 24:
        a.rect(S(10), S(16), S(22), S(21), (90, 170, 80))
    # The aiming mark: a ring and four ticks, in red.
    cx, cy = (S(10) + S(22)) / 2, (S(11) + S(21)) / 2
    r = a.u(9)
    ring = a.stroke(1.75) if n >= 24 else 1.0
    red = (236, 48, 40)
    a.ring(cx, cy, r + ring / 2, r - ring / 2, red)
    # The ticks on whole pixels, two wide at the least, so they stay sharp.
    tick = max(2.0, a.stroke(1.5))
    reach = float(round(a.u(13.5)))
    inner = float(round(r - a.u(3.5)))
    across = float(round(cx - tick / 2))
    down = float(round(cy - tick / 2))
    for d in (1, -1):
        x0, x1 = sorted((cx + d * inner, cx + d * reach))
        a.rect(x0, down, x1, down + tick, red)
        y0, y1 = sorted((cy + d * inner, cy + d * reach))
        a.rect(across, y0, across + tick, y1, red)
    return a


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    write_ico(os.path.join(out_dir, "Pixseek.ico"), [draw_icon(n) for n in ICON_SIZES], png_from=PNG_FROM)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "imagefinder/win32/res")
