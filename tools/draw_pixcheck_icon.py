#!/usr/bin/env python3
"""Draws the match viewer's program icon into imagefinder/win32/res/Pixcheck.ico:
32x32 and 16x16 in 16 colours, a picture (sky and hill) with a green match
frame on it and a magnifying glass over its lower right corner. Uses the
canvas and icon writer of draw_artwork.py."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_artwork import (BLACK, CYAN, GRAY, LIME, NAVY, OLIVE, SILVER, WHITE, YELLOW,  # noqa: E402
                          Canvas, write_ico)



def draw_icon(size):
    c = Canvas(size, size, None)
    s = size / 32.0

    def S(v):
        return int(round(v * s))
    # The picture: sky, sun, a hill, a black frame.
    x0, y0, x1, y1 = S(1), S(3), S(26), S(24)
    c.rect(x0, y0, x1, y1, CYAN)
    c.rect(x0, S(16), x1, y1, OLIVE)
    if size >= 32:
        c.rect(S(4), S(6), S(7), S(9), YELLOW)
    c.frame(x0, y0, x1, y1, BLACK)
    # The match: a bright green frame around part of the picture.
    c.frame(S(6), S(9), S(15), S(17), LIME)
    if size >= 32:
        c.frame(S(7), S(10), S(14), S(16), LIME)
    # The magnifying glass: a ring with a light lens and a handle.
    cx, cy, r = S(21), S(20), S(6.5)
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - cx, y - cy)
            if d <= r - (1.6 if size >= 32 else 1.0):
                c.set(x, y, WHITE if (x - cx) + (y - cy) < -r / 2 else SILVER)
            elif d <= r + 0.4:
                c.set(x, y, NAVY)
    for k in range(3 if size >= 32 else 2):
        c.line(cx + S(5) + k - 1, cy + S(5), S(31) + k - 1, S(31), BLACK if k != 1 else GRAY)
    return c


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    write_ico(os.path.join(out_dir, "Pixcheck.ico"), [draw_icon(32), draw_icon(16)])


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "imagefinder/win32/res")
