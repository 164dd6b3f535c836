#!/usr/bin/env python3
"""Draws the converter's artwork and writes it into converter/win32/res:

  Cwvpack.ico  the program icon, 32x32 and 16x16 in 16 colours: a document
               with a blue "exe" label and a red pen
  banner.bmp   the side banner of the wizard, 100x234, 24-bit, orange tones:
               an open folder with documents, three arrowheads pointing
               right, the product name at the bottom
  folder.bmp   the browse button's picture, 16x16, 24-bit: an open yellow
               folder with a green arrow on magenta (the transparent colour)

Plain Python, no imaging library: the pictures are drawn pixel by pixel and
the files are written by hand."""
import os
import struct
import sys

# The 16 colours of the standard Windows palette.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DRED, DGREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GRAY, RED, LIME, YELLOW, BLUE, MAGENTA, CYAN, WHITE = range(16)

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

def draw_icon(size):
    c = Canvas(size, size, None)  # None: transparent
    s = size / 32.0

    def S(v):
        return int(round(v * s))
    # The document: white page with a folded corner, black outline.
    left, top, right, bottom, fold = S(5), S(1), S(24), S(30), S(6)
    c.rect(left, top, right, bottom, WHITE)
    for i in range(fold):
        for j in range(fold - i):
            c.set(right - j, top + i, None)
    c.line(left, top, right - fold, top, BLACK)
    c.line(right - fold, top, right, top + fold, BLACK)
    c.line(right - fold, top, right - fold, top + fold, GRAY)
    c.line(right - fold, top + fold, right, top + fold, GRAY)
    c.line(right, top + fold, right, bottom, BLACK)
    c.line(left, bottom, right, bottom, BLACK)
    c.line(left, top, left, bottom, BLACK)
    # Text lines on the page.
    if size >= 32:
        for y in (S(10), S(13)):
            c.line(left + 3, y, right - 4, y, SILVER)
    # The blue label with "exe".
    ly0, ly1 = (S(16), S(23)) if size >= 32 else (7, 12)
    c.rect(left - (2 if size >= 32 else 1), ly0, right - (1 if size >= 32 else 0), ly1, BLUE)
    if size >= 32:
        c.text(left + 2, ly0 + 2, "exe", SMALL, WHITE)
    else:
        c.rect(left + 1, ly0 + 2, right - 2, ly0 + 3, WHITE)  # the label's text as a bar
    # The red pen, lying diagonally over the page's lower right corner.
    if size >= 32:
        for k in range(3):
            c.line(S(17) + k, S(31), S(30) + k, S(18), RED if k != 1 else DRED)
        c.line(S(16), S(31), S(18), S(31), BLACK)  # the nib
        c.set(S(16), S(31), BLACK)
        c.line(S(29), S(17), S(31), S(19), GRAY)  # the cap
    else:
        c.line(9, 15, 15, 9, RED)
        c.line(10, 15, 15, 10, DRED)
        c.set(9, 15, BLACK)
    return c


def ico_image(canvas):
    """A 4-bit DIB with AND mask, as an icon resource stores it."""
    w, h = canvas.w, canvas.h
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    xor_rows, and_rows = [], []
    for y in range(h - 1, -1, -1):
        row = canvas.px[y]
        nib = bytearray()
        for x in range(0, w, 2):
            a = row[x] if row[x] is not None else 0
            b = row[x + 1] if row[x + 1] is not None else 0
            nib.append((a << 4) | b)
        while len(nib) % 4:
            nib.append(0)
        xor_rows.append(bytes(nib))
        bits = bytearray((w + 31) // 32 * 4)
        for x in range(w):
            if row[x] is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        and_rows.append(bytes(bits))
    return header + palette + b"".join(xor_rows) + b"".join(and_rows)


def write_ico(path, canvases):
    images = [ico_image(c) for c in canvases]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, img in zip(canvases, images):
        out += struct.pack("<BBBBHHII", c.w, c.h, 16, 0, 1, 4, len(img), offset)
        offset += len(img)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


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


def draw_banner():
    w, h = 100, 234
    c = Canvas(w, h, (0, 0, 0))
    top, bottom = (255, 226, 176), (232, 112, 24)
    for y in range(h):
        col = mix(top, bottom, y / (h - 1))
        for x in range(w):
            c.set(x, y, col)
    # Soft diagonal light.
    for y in range(h):
        for x in range(w):
            if (x + y) % 23 < 2:
                c.set(x, y, mix(c.px[y][x], (255, 240, 214), 0.35))
    # Documents standing in the folder.
    outline = (120, 56, 8)
    for i, (dx, dy) in enumerate(((24, 52), (38, 46), (52, 54))):
        c.rect(dx, dy, dx + 20, dy + 26, (255, 255, 255))
        c.frame(dx, dy, dx + 20, dy + 26, (110, 110, 110))
        for ly in range(dy + 5, dy + 22, 4):
            c.line(dx + 4, ly, dx + 16, ly, (150, 170, 210) if i != 1 else (230, 140, 60))
    # The open folder: back flap, then the front opened forward.
    back, front, edge = (236, 176, 48), (252, 208, 88), (150, 90, 10)
    c.rect(14, 62, 82, 98, back)
    c.rect(14, 56, 40, 62, back)
    c.frame(14, 56, 40, 62, edge)
    c.frame(14, 62, 82, 98, edge)
    for y in range(74, 101):
        shift = (100 - y) // 3
        c.line(10 + shift, y, 86 - (100 - y) // 6, y, front)
    c.line(18, 74, 82, 74, edge)
    c.line(10, 100, 86, 100, edge)
    c.line(18, 74, 10, 100, edge)
    c.line(82, 74, 86, 100, edge)
    # Three arrowheads pointing right, below the folder.
    for k in range(3):
        x0 = 22 + k * 20
        for i in range(10):
            col = mix((255, 255, 255), (140, 50, 0), k / 2.5)
            c.line(x0 + i // 2, 128 + i, x0 + 9, 137, col)
            c.line(x0 + i // 2, 146 - i, x0 + 9, 137, col)
    # The product name at the bottom.
    name = "Weavepacker Pro"
    x = (w - text_width(name, FONT5x7)) // 2
    c.text(x + 1, 215, name, FONT5x7, (150, 60, 0))
    c.text(x, 214, name, FONT5x7, (255, 255, 255))
    c.line(8, 208, 91, 208, (255, 236, 200))
    _ = outline
    return c


# --- the browse button's folder ----------------------------------------

def draw_folder():
    M = (255, 0, 255)
    c = Canvas(16, 16, M)
    dark, back, front = (128, 128, 0), (255, 255, 0), (255, 255, 128)
    c.rect(1, 4, 5, 5, back)
    c.frame(1, 4, 5, 5, dark)
    c.rect(1, 5, 12, 13, back)
    c.frame(1, 5, 12, 13, dark)
    for y in range(8, 14):
        c.line(3 + (13 - y) // 2, y, 14 - (13 - y) // 3, y, front)
    c.line(5, 8, 14, 8, dark)
    c.line(1, 13, 12, 13, dark)
    c.line(14, 8, 12, 13, dark)
    # The green arrow, bending from the top right down into the folder.
    g = (0, 160, 0)
    c.line(9, 1, 12, 1, g)
    c.line(12, 1, 13, 2, g)
    c.line(13, 2, 13, 5, g)
    c.line(11, 4, 15, 4, g)
    c.line(12, 5, 14, 5, g)
    c.set(13, 6, g)
    return c


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    write_ico(os.path.join(out_dir, "Cwvpack.ico"), [draw_icon(32), draw_icon(16)])
    write_bmp24(os.path.join(out_dir, "banner.bmp"), draw_banner())
    write_bmp24(os.path.join(out_dir, "folder.bmp"), draw_folder())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "converter/win32/res")
