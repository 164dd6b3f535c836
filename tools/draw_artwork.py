#!/usr/bin/env python3
"""Draws the converter's artwork and writes it into converter/win32/res:

  Cwvpack.ico  the program icon: a document with a blue "exe" label and a
               red pen
  banner.bmp   the side banner of the wizard, 100x234, 24-bit, orange tones:
               an open folder with documents, three arrowheads pointing
               right, the product name at the bottom; banner150.bmp and
               banner200.bmp the same drawn at 150 % and 200 %
  folder.ico   the browse buttons' picture (the wizard's and the match
               viewer's): an open yellow folder with a green arrow

The icons carry images of 16, 20, 24, 32, 40, 48, 64 and 256 pixels in
32-bit colour with alpha, each drawn for its size (icon_art.py), so that a
window picks the one for its DPI instead of enlarging a small one.

Plain Python, no imaging library: the pictures are drawn pixel by pixel and
the files are written by hand, the same bytes on every run."""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from icon_art import ICON_SIZES, Art, write_ico  # noqa: E402

# A 3x5 font for the icon's label and a 5x7 font for the banner's name.
SMALL = {
    "e": ["111", "100", "111", "100", "111"],
    "x": ["101", "101", "010", "101", "101"],
}
FONT5x7 = {
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "e": ["00000", "00000", "01110", "10001", "11111", "10000", "01110"],
    "a": ["00000", "00000", "01110", "00001", "01111", "10001", "01111"],
    "v": ["00000", "00000", "10001", "10001", "10001", "01010", "00100"],
    "p": ["00000", "00000", "11110", "10001", "11110", "10000", "10000"],
    "c": ["00000", "00000", "01110", "10000", "10000", "10001", "01110"],
    "k": ["10000", "10000", "10010", "10100", "11000", "10100", "10010"],
    "r": ["00000", "00000", "10110", "11001", "10000", "10000", "10000"],
    "o": ["00000", "00000", "01110", "10001", "10001", "10001", "01110"],
    " ": ["000", "000", "000", "000", "000", "000", "000"],
}


class Canvas:
    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):  # inclusive
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0)) or 1
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def text(self, x, y, s, font, c, gap=1):
        for ch in s:
            glyph = font[ch]
            for gy, row in enumerate(glyph):
                for gx, bit in enumerate(row):
                    if bit == "1":
                        self.set(x + gx, y + gy, c)
            x += len(glyph[0]) + gap
        return x


def text_width(s, font, gap=1):
    return sum(len(font[ch][0]) + gap for ch in s) - gap


# --- the program icon ----------------------------------------------------

def draw_icon(n):
    """The program icon at n pixels: a document with a blue "exe" label and
    a red pen lying over its lower right corner."""
    a = Art(n)
    sw = a.stroke(0.75)
    ink = (48, 48, 56)
    # The page with its folded corner, outlined: the outline's shape first,
    # the white page inside it.
    L, T, R, B, f = a.snap(5), a.snap(1), a.snap(25), a.snap(31), a.snap(6)
    k = sw * (math.sqrt(2) - 1)
    a.polygon([(L, T), (R - f, T), (R, T + f), (R, B), (L, B)], ink)
    a.polygon([(L + sw, T + sw), (R - f - k, T + sw), (R - sw, T + f + k), (R - sw, B - sw), (L + sw, B - sw)],
              (255, 255, 255))
    if n >= 32:
        a.vertical_gradient(L + sw, T + f + k, R - sw, B - sw, (255, 255, 255), (226, 232, 242))
    # The fold.
    a.polygon([(R - f, T), (R - f, T + f), (R, T + f)], ink)
    a.polygon([(R - f + sw, T + sw + k), (R - f + sw, T + f - sw), (R - sw - k, T + f - sw)], (206, 212, 222))
    # Lines of text above the label, as many as the size can show.
    if n >= 24:
        rows = (6.5, 10) if n < 48 else ((5.5, 8.5, 11.5) if n < 256 else (5, 7.5, 10, 12.5))
        t = a.stroke(1) if n < 256 else a.stroke(1.2)
        for y in rows:
            y0 = a.snap(y)
            a.rect(L + a.snap(3), y0, R - a.snap(5 if y < 8 else 3), y0 + t, (150, 162, 182))
    # The blue label that reaches out over the page's left edge.
    x0, y0, x1, y1 = a.snap(2), a.snap(15), a.snap(24), a.snap(24)
    radius = a.u(1.5) if n >= 40 else 0
    a.round_rect(x0, y0, x1, y1, radius, (16, 52, 150))
    a.round_rect(x0 + sw, y0 + sw, x1 - sw, y1 - sw, max(0, radius - sw), (36, 104, 220))
    if n >= 48:
        a.round_rect(x0 + sw, y0 + sw, x1 - sw, (y0 + y1) / 2, max(0, radius - sw), (255, 255, 255), 0.18)
    if n >= 32:
        cell = max(1, round((x1 - x0) * 0.55 / 11))
        tx = x0 + round(((x1 - x0) - 11 * cell) / 2)
        ty = y0 + round(((y1 - y0) - 5 * cell) / 2)
        draw_word(a, tx, ty, "exe", cell, (255, 255, 255))
    else:
        # Too small for letters: the label's text as a bar.
        a.rect(x0 + a.snap(3), y0 + a.snap(4), x1 - a.snap(4), y0 + a.snap(4) + 1, (255, 255, 255))
    draw_pen(a)
    return a


def draw_word(a, x, y, word, cell, colour):
    """A word in the 3 x 5 font, each cell `cell` pixels; from 3 pixel cells
    up the x is drawn as two strokes rather than as squares."""
    for ch in word:
        if ch == "x" and cell >= 3:
            a.line(x + cell / 2, y + cell / 2, x + 2.5 * cell, y + 4.5 * cell, cell * 1.1, colour)
            a.line(x + 2.5 * cell, y + cell / 2, x + cell / 2, y + 4.5 * cell, cell * 1.1, colour)
        else:
            for gy, row in enumerate(SMALL[ch]):
                for gx, bit in enumerate(row):
                    if bit == "1":
                        a.rect(x + gx * cell, y + gy * cell, x + (gx + 1) * cell, y + (gy + 1) * cell, colour)
        x += 4 * cell


def draw_pen(a):
    """The red pen, from its nib at the lower left up to its grey cap."""
    u = a.u
    tip, start, end = (u(15.5), u(31.5)), (u(18.5), u(28.5)), (u(30.5), u(16.5))
    width = max(3.0, u(3.4))
    dx, dy = end[0] - start[0], end[1] - start[1]
    d = math.hypot(dx, dy)
    ux, uy = dx / d, dy / d
    nx, ny = -uy * width / 2, ux * width / 2
    edge = max(1.0, round(u(0.6)))
    # Outline, then the wood of the nib, its point, the body and the cap.
    a.line(start[0] - ux * edge, start[1] - uy * edge, end[0] + ux * edge, end[1] + uy * edge, width + 2 * edge,
           (90, 0, 0))
    a.polygon([(tip[0] - ux * edge * 1.5, tip[1] - uy * edge * 1.5), (start[0] + nx * 1.4, start[1] + ny * 1.4),
               (start[0] - nx * 1.4, start[1] - ny * 1.4)], (90, 0, 0))
    a.polygon([tip, (start[0] + nx, start[1] + ny), (start[0] - nx, start[1] - ny)], (238, 200, 150))
    mid = (tip[0] * 0.55 + start[0] * 0.45, tip[1] * 0.55 + start[1] * 0.45)
    a.polygon([tip, (mid[0] + nx * 0.45, mid[1] + ny * 0.45), (mid[0] - nx * 0.45, mid[1] - ny * 0.45)], (40, 40, 40))
    a.line(start[0], start[1], end[0], end[1], width, (214, 32, 32))
    if a.size >= 32:
        a.line(start[0] - nx / 2, start[1] - ny / 2, end[0] - nx / 2, end[1] - ny / 2, width / 2, (160, 10, 10))
    if a.size >= 48:
        a.line(start[0] + nx / 2, start[1] + ny / 2, end[0] + nx / 2, end[1] + ny / 2, width / 5, (255, 130, 120))
    cap = max(2.0, u(3))
    a.line(end[0] - ux * cap, end[1] - uy * cap, end[0], end[1], width, (128, 128, 136))


# --- the browse button's folder ---------------------------------------------

def draw_folder(n):
    """The browse buttons' picture at n pixels (16 at 100 %): an open yellow
    folder with a green arrow bending down into it."""
    a = Art(n, 16)
    sw = a.stroke(0.75)
    S = a.snap
    edge = (150, 104, 16)
    # The back with its tab, outlined.
    a.rect(S(1), S(3), S(7), S(6), edge)
    a.rect(S(1), S(4), S(13), S(15), edge)
    a.rect(S(1) + sw, S(3) + sw, S(7) - sw, S(6), (236, 182, 50))
    a.rect(S(1) + sw, S(4) + sw, S(13) - sw, S(15) - sw, (236, 182, 50))
    # The front, opened forward.
    front = [(S(3.5), S(8)), (S(15.5), S(8)), (S(13), S(15)), (S(1), S(15))]
    a.polygon(front, edge)
    k = sw * 1.2
    a.polygon([(front[0][0] + k, front[0][1] + sw), (front[1][0] - k * 1.3, front[1][1] + sw),
               (front[2][0] - k * 0.6, front[2][1] - sw), (front[3][0] + k * 1.3, front[3][1] - sw)],
              (255, 218, 100))
    if n >= 32:
        a.polygon([(front[0][0] + k, front[0][1] + sw), (front[1][0] - k * 1.3, front[1][1] + sw),
                   (front[1][0] - k * 1.3 - a.u(0.5), front[1][1] + sw + a.u(1.5)),
                   (front[0][0] + k - a.u(0.5), front[0][1] + sw + a.u(1.5))], (255, 244, 190))
    # The green arrow: along the top, down, and its head in the folder.
    g, t = (0, 150, 40), max(1.0, round(a.u(1.2)))
    x = S(12.5)
    a.rect(S(8.5), S(1), x + t / 2, S(1) + t, g)
    a.rect(x - t / 2, S(1), x + t / 2, S(4.5), g)
    head = a.u(2.2)
    a.polygon([(x - head, S(4.5)), (x + head, S(4.5)), (x, S(4.5) + head * 1.1)], g)
    return a


def write_icon_sizes(path, draw):
    write_ico(path, [draw(n) for n in ICON_SIZES])


def write_bmp24(path, canvas):
    w, h = canvas.w, canvas.h
    stride = (w * 3 + 3) // 4 * 4
    data = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            r, g, b = canvas.px[y][x]
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


# --- the side banner -----------------------------------------------------

def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


# The banner at 100 %, 150 % and 200 %: the same design on the pixels of
# each size (the wizard takes the largest that is not larger than it needs
# and scales that one down).
BANNER_SCALES = ((1, "banner.bmp"), (1.5, "banner150.bmp"), (2, "banner200.bmp"))


def draw_banner(s=1):
    """The banner at scale s. The design is in pixels of the 100 % banner;
    each shape is drawn on the device pixels it covers at s, lines as thick
    as one design pixel, so that at 1 the picture is the 100 % one exactly."""
    W, H = 100, 234
    w, h = int(round(W * s)), int(round(H * s))
    c = Canvas(w, h, (0, 0, 0))
    t = max(1, int(round(s)))

    def P(v):  # a design pixel's first device pixel
        return int(math.floor(v * s + 1e-9))

    def R(x0, y0, x1, y1, col):  # design pixels x0..x1, y0..y1 inclusive
        c.rect(P(x0), P(y0), P(x1 + 1) - 1, P(y1 + 1) - 1, col)

    def F(x0, y0, x1, y1, col):  # the outline of R, one design pixel thick
        R(x0, y0, x1, y0, col)
        R(x0, y1, x1, y1, col)
        R(x0, y0, x0, y1, col)
        R(x1, y0, x1, y1, col)

    def L(x0, y0, x1, y1, col):  # a slanted line, one design pixel thick
        n = max(abs(x1 - x0), abs(y1 - y0)) * t or 1
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i / n
            y = y0 + (y1 - y0) * i / n
            c.rect(int(round(x * s)), int(round(y * s)), int(round(x * s)) + t - 1, int(round(y * s)) + t - 1, col)

    top, bottom = (255, 226, 176), (232, 112, 24)
    for y in range(h):
        col = mix(top, bottom, y / (h - 1))
        for x in range(w):
            c.set(x, y, col)
    # Soft diagonal light.
    period, width = int(round(23 * s)), int(round(2 * s))
    for y in range(h):
        for x in range(w):
            if (x + y) % period < width:
                c.set(x, y, mix(c.px[y][x], (255, 240, 214), 0.35))
    # Documents standing in the folder.
    for i, (dx, dy) in enumerate(((24, 52), (38, 46), (52, 54))):
        R(dx, dy, dx + 20, dy + 26, (255, 255, 255))
        F(dx, dy, dx + 20, dy + 26, (110, 110, 110))
        for ly in range(dy + 5, dy + 22, 4):
            R(dx + 4, ly, dx + 16, ly, (150, 170, 210) if i != 1 else (230, 140, 60))
    # The open folder: back flap, then the front opened forward.
    back, front, edge = (236, 176, 48), (252, 208, 88), (150, 90, 10)
    R(14, 62, 82, 98, back)
    R(14, 56, 40, 62, back)
    F(14, 56, 40, 62, edge)
    F(14, 62, 82, 98, edge)
    for y in range(74, 101):
        shift = (100 - y) // 3
        R(10 + shift, y, 86 - (100 - y) // 6, y, front)
    R(18, 74, 82, 74, edge)
    R(10, 100, 86, 100, edge)
    L(18, 74, 10, 100, edge)
    L(82, 74, 86, 100, edge)
    # Three arrowheads pointing right, below the folder: at 100 % lines from
    # a slanted back edge to the point; larger, the shape they make, filled.
    for k in range(3):
        x0 = 22 + k * 20
        col = mix((255, 255, 255), (140, 50, 0), k / 2.5)
        if s == 1:
            for i in range(10):
                c.line(x0 + i // 2, 128 + i, x0 + 9, 137, col)
                c.line(x0 + i // 2, 146 - i, x0 + 9, 137, col)
            continue
        for y in range(P(128), P(147)):
            v = (y + 0.5) / s - 0.5
            d = min(v - 128, 146 - v)
            if d < 0:
                continue
            for x in range(P(x0), P(x0 + 10)):
                u = (x + 0.5) / s - 0.5
                if x0 + d / 2 - 0.5 <= u <= x0 + min(d, 9) + 0.5:
                    c.set(x, y, col)
    # The product name at the bottom.
    name = "Weavepacker Pro"

    def text(x, y, col):
        for ch in name:
            glyph = FONT5x7[ch]
            for gy, row in enumerate(glyph):
                for gx, bit in enumerate(row):
                    if bit == "1":
                        R(x + gx, y + gy, x + gx, y + gy, col)
            x += len(glyph[0]) + 1

    x = (W - text_width(name, FONT5x7)) // 2
    text(x + 1, 215, (150, 60, 0))
    text(x, 214, (255, 255, 255))
    R(8, 208, 91, 208, (255, 236, 200))
    return c


def main(out_dir, shared_dir):
    """The wizard's pictures into out_dir, the browse buttons' picture (which
    the wizard and the match viewer share) into shared_dir."""
    os.makedirs(out_dir, exist_ok=True)
    os.makedirs(shared_dir, exist_ok=True)
    write_icon_sizes(os.path.join(out_dir, "Cwvpack.ico"), draw_icon)
    for scale, name in BANNER_SCALES:
        write_bmp24(os.path.join(out_dir, name), draw_banner(scale))
    write_icon_sizes(os.path.join(shared_dir, "folder.ico"), draw_folder)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "converter/win32/res",
         sys.argv[2] if len(sys.argv) > 2 else "base/win32/res")
