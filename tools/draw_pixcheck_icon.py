#!/usr/bin/env python3
"""Draws the match viewer's program icon into viewer/win32/res/Pixcheck.ico:
a picture (sky, sun and a hill) with a green match frame on it and a
magnifying glass over its lower right corner, at each icon size (see
icon_art.py)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from icon_art import ICON_SIZES, Art, write_ico  # noqa: E402


def draw_icon(n):
    a = Art(n)
    S = a.snap
    sw = a.stroke(0.75)
    # The picture: sky, sun, a hill, a dark frame.
    x0, y0, x1, y1 = S(1), S(3), S(27), S(25)
    a.rect(x0, y0, x1, y1, (40, 40, 48))
    a.vertical_gradient(x0 + sw, y0 + sw, x1 - sw, y1 - sw, (120, 190, 250), (215, 238, 255))
    if n >= 24:
        a.ellipse(a.u(7), a.u(8.5), a.u(2.4), a.u(2.4), (255, 206, 40))
    hill = [(x0 + sw, S(16))]
    steps = 24
    for i in range(steps + 1):
        x = x0 + sw + (x1 - x0 - 2 * sw) * i / steps
        t = i / steps
        hill.append((x, a.u(17.5) - a.u(4) * (1 - (2 * t - 0.8) ** 2) if t < 0.9 else a.u(17.5)))
    hill += [(x1 - sw, y1 - sw), (x0 + sw, y1 - sw)]
    a.polygon(hill, (86, 150, 52))
    a.rect(x0 + sw, S(21), x1 - sw, y1 - sw, (60, 120, 40))
    # The match: a bright green frame around part of the picture.
    m = a.stroke(1.5) if n >= 24 else 1.0
    a.frame(S(5), S(8), S(16), S(18), m, (0, 210, 40))
    # The magnifying glass: a lens, a ring and a handle.
    cx, cy, r = a.u(21), a.u(20), a.u(6.5)
    ring = max(1.5, a.u(1.6))
    handle = max(2.0, a.u(3))
    k = 0.7071
    a.line(cx + (r + ring / 2) * k, cy + (r + ring / 2) * k, a.u(30.5), a.u(30.5), handle, (36, 36, 40))
    if n >= 32:
        a.line(cx + (r + ring) * k, cy + (r + ring) * k, a.u(30), a.u(30), handle / 3, (130, 130, 140))
    a.ellipse(cx, cy, r, r, (232, 242, 252), 0.85)
    if n >= 32:
        a.ellipse(cx - r * 0.35, cy - r * 0.35, r * 0.35, r * 0.22, (255, 255, 255), 0.9)
    a.ring(cx, cy, r + ring / 2, r - ring / 2, (24, 44, 120))
    return a


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    write_ico(os.path.join(out_dir, "Pixcheck.ico"), [draw_icon(n) for n in ICON_SIZES])


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "viewer/win32/res")
