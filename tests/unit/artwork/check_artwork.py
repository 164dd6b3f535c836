#!/usr/bin/env python3
"""Checks the pictures in the resource folders against the scripts that draw
them: two runs of the scripts give the same bytes, and those are the
committed files; every icon carries images of 16, 20, 24, 32, 40, 48, 64
and 256 pixels in 32-bit colour with alpha (the 256 px one as PNG, and in
Pixseek's icon, which must stay small, the larger ones too), with
smooth edges, each drawn for its size rather than a smaller one doubled.
Usage: check_artwork.py <source folder>"""
import filecmp
import os
import struct
import sys
import tempfile
import zlib

root = sys.argv[1] if len(sys.argv) > 1 else "."
sys.path.insert(0, os.path.join(root, "tools"))
import draw_artwork  # noqa: E402
import draw_pixcheck_icon  # noqa: E402
import draw_pixseek_icon  # noqa: E402
from icon_art import ICON_SIZES  # noqa: E402

COMMITTED = {
    "Cwvpack.ico": "converter/win32/res", "banner.bmp": "converter/win32/res", "banner150.bmp": "converter/win32/res",
    "banner200.bmp": "converter/win32/res", "folder.ico": "base/win32/res",
    "Pixcheck.ico": "viewer/win32/res", "Pixseek.ico": "imagefinder/win32/res",
}
# Pixseek.exe carries its icon within a size limit: its larger images are PNG.
LARGEST = {"Pixseek.ico": 20 * 1024}
failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text)


def draw(out):
    draw_artwork.main(out, out)
    draw_pixcheck_icon.main(out)
    draw_pixseek_icon.main(out)


def png_pixels(data):
    """RGBA rows of an 8-bit RGBA PNG with no interlace (what the writer makes)."""
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour) != (8, 6):
                raise ValueError("not 8-bit RGBA")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = 1 + width * 4
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        if line[0] != 0:
            raise ValueError("row filter other than none")
        rows.append([tuple(line[1 + 4 * x:5 + 4 * x]) for x in range(width)])
    return width, height, rows


def dib_pixels(data, size):
    bi_size, w, h, planes, bits = struct.unpack("<IiiHH", data[:16])
    if (w, h, bits) != (size, 2 * size, 32):
        raise ValueError("header %dx%d at %d bits" % (w, h, bits))
    rows = []
    for y in range(size):
        line = data[bi_size + y * size * 4:bi_size + (y + 1) * size * 4]
        rows.append([(line[4 * x + 2], line[4 * x + 1], line[4 * x], line[4 * x + 3]) for x in range(size)])
    rows.reverse()
    return rows


def check_icon(name, data):
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    if (reserved, kind) != (0, 1):
        return fail(name + ": not an icon file")
    images = {}
    for i in range(count):
        w, h, colours, _, planes, bits, length, offset = struct.unpack("<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
        size = w or 256
        if bits != 32 or w != h:
            fail("%s: the %d px image is %d-bit" % (name, size, bits))
        body = data[offset:offset + length]
        try:
            if body.startswith(b"\x89PNG"):
                _, _, rows = png_pixels(body)
            elif size == 256:
                fail(name + ": the 256 px image is not PNG")
                continue
            else:
                rows = dib_pixels(body, size)
        except ValueError as e:
            fail("%s: the %d px image: %s" % (name, size, e))
            continue
        images[size] = rows
    if sorted(images) != sorted(ICON_SIZES):
        fail("%s: sizes %s, not %s" % (name, sorted(images), list(ICON_SIZES)))
    for size, rows in images.items():
        alphas = {p[3] for row in rows for p in row}
        if 0 not in alphas or 255 not in alphas or not any(0 < a < 255 for a in alphas):
            fail("%s: the %d px image has no smooth, partly transparent edges" % (name, size))
    for small in ICON_SIZES:
        big = images.get(2 * small)
        if big and small in images and all(
                big[y][x] == images[small][y // 2][x // 2] for y in range(2 * small) for x in range(2 * small)):
            fail("%s: the %d px image is the %d px one doubled" % (name, 2 * small, small))


with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
    draw(a)
    draw(b)
    for name, folder in sorted(COMMITTED.items()):
        if not filecmp.cmp(os.path.join(a, name), os.path.join(b, name), shallow=False):
            fail(name + ": two runs of the scripts differ")
        if not filecmp.cmp(os.path.join(a, name), os.path.join(root, folder, name), shallow=False):
            fail("%s: %s/%s is not what the scripts draw (run them again)" % (name, folder, name))
        if name.endswith(".ico"):
            with open(os.path.join(root, folder, name), "rb") as f:
                data = f.read()
            check_icon(name, data)
            if name in LARGEST and len(data) > LARGEST[name]:
                fail("%s: %d bytes, more than %d" % (name, len(data), LARGEST[name]))
print("%d artwork checks failed" % len(failures) if failures else "artwork as the scripts draw it")
sys.exit(1 if failures else 0)
