"""Icons drawn for each of their sizes: an RGBA canvas that fills shapes with
smooth (anti-aliased) edges, and the writer of .ico files whose images are
32-bit colour with alpha (the 256 px one PNG-compressed, as icons store it).

A picture is described once in design units (a grid of `units` squares, 32
for program icons) and drawn at every size by its own function, which knows
the size: it snaps edges to whole pixels where they should stay sharp, keeps
outlines one pixel wide at small sizes, and leaves out details that a small
image cannot show.

Plain Python, no imaging library. The output is the same bytes on every run
and every machine: corner points are rounded to 1/256 pixel before filling
(so that the last bit of a sine never shows), and the compressor is zlib at
a fixed level."""
import math
import struct
import zlib

ICON_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)

# Sub-scanlines per pixel row; across a row the coverage is exact.
_SUB = 4


def _q(v):
    return round(v * 256) / 256


class Art:
    def __init__(self, size, units=32):
        self.size = size
        self.scale = size / units
        # Straight (not premultiplied) colour and alpha, 0..1.
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * size for _ in range(size)]

    # Design units to pixels: exact, or snapped to the pixel grid.
    def u(self, v):
        return v * self.scale

    def snap(self, v):
        return float(round(v * self.scale))

    def stroke(self, v=1.0):
        """A line width of v design units, never thinner than one pixel and
        always whole pixels, so that outlines stay crisp."""
        return float(max(1, round(v * self.scale)))

    # --- filling --------------------------------------------------------

    def fill(self, contours, colour, opacity=1.0):
        """Fills the contours (lists of points in pixels) by the even-odd
        rule: a contour inside another cuts a hole."""
        edges = []
        ymin, ymax = self.size, 0
        for pts in contours:
            pts = [(_q(x), _q(y)) for x, y in pts]
            for i in range(len(pts)):
                (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
                if y0 == y1:
                    continue
                edges.append((x0, y0, x1, y1))
                ymin = min(ymin, y0, y1)
                ymax = max(ymax, y0, y1)
        if not edges:
            return
        w = 1.0 / _SUB
        for row in range(max(0, int(math.floor(ymin))), min(self.size, int(math.ceil(ymax)))):
            cov = [0.0] * (self.size + 1)
            run = [0.0] * (self.size + 1)
            for k in range(_SUB):
                y = row + (k + 0.5) / _SUB
                xs = []
                for x0, y0, x1, y1 in edges:
                    if (y0 <= y < y1) or (y1 <= y < y0):
                        xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
                xs.sort()
                for i in range(0, len(xs) - 1, 2):
                    xa, xb = max(0.0, xs[i]), min(float(self.size), xs[i + 1])
                    if xb <= xa:
                        continue
                    ia, ib = int(xa), int(xb)
                    if ia == ib:
                        cov[ia] += (xb - xa) * w
                        continue
                    cov[ia] += (ia + 1 - xa) * w
                    run[ia + 1] += w
                    run[ib] -= w
                    cov[ib] += (xb - ib) * w
            acc = 0.0
            line = self.px[row]
            for x in range(self.size):
                acc += run[x]
                a = min(1.0, cov[x] + acc) * opacity
                if a > 1e-6:
                    line[x] = _over(line[x], colour, a)

    def rect(self, x0, y0, x1, y1, colour, opacity=1.0):
        """A rectangle between pixel edges (x1, y1 exclusive)."""
        self.fill([[(x0, y0), (x1, y0), (x1, y1), (x0, y1)]], colour, opacity)

    def frame(self, x0, y0, x1, y1, width, colour):
        """The outline of a rectangle, `width` pixels inside its edges."""
        self.fill([[(x0, y0), (x1, y0), (x1, y1), (x0, y1)],
                   [(x0 + width, y0 + width), (x1 - width, y0 + width), (x1 - width, y1 - width),
                    (x0 + width, y1 - width)]], colour)

    def polygon(self, pts, colour, opacity=1.0):
        self.fill([pts], colour, opacity)

    def ellipse(self, cx, cy, rx, ry, colour, opacity=1.0):
        self.fill([_ellipse(cx, cy, rx, ry)], colour, opacity)

    def ring(self, cx, cy, r_out, r_in, colour):
        self.fill([_ellipse(cx, cy, r_out, r_out), _ellipse(cx, cy, r_in, r_in)], colour)

    def line(self, x0, y0, x1, y1, width, colour, opacity=1.0):
        """A straight stroke `width` pixels wide with square ends."""
        dx, dy = x1 - x0, y1 - y0
        n = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / n * width / 2, dx / n * width / 2
        self.fill([[(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]], colour, opacity)

    def round_rect(self, x0, y0, x1, y1, r, colour, opacity=1.0):
        self.fill([_round_rect(x0, y0, x1, y1, r)], colour, opacity)

    def vertical_gradient(self, x0, y0, x1, y1, top, bottom):
        """A rectangle on whole pixels whose colour runs from top to bottom."""
        x0, y0, x1, y1 = int(x0), int(y0), int(x1), int(y1)
        for y in range(y0, y1):
            t = (y - y0 + 0.5) / max(1, y1 - y0)
            self.rect(x0, y, x1, y + 1, mix(top, bottom, t))


def _over(dst, colour, a):
    r, g, b = (c / 255.0 for c in colour)
    dr, dg, db, da = dst
    out = a + da * (1 - a)
    if out <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    k = da * (1 - a)
    return ((r * a + dr * k) / out, (g * a + dg * k) / out, (b * a + db * k) / out, out)


def _ellipse(cx, cy, rx, ry):
    n = max(24, int(4 * max(rx, ry)))
    return [(cx + rx * math.cos(2 * math.pi * i / n), cy + ry * math.sin(2 * math.pi * i / n)) for i in range(n)]


def _round_rect(x0, y0, x1, y1, r):
    r = min(r, (x1 - x0) / 2, (y1 - y0) / 2)
    if r <= 0:
        return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    pts = []
    n = max(4, int(2 * r))
    for cx, cy, a0 in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
        for i in range(n + 1):
            a = math.radians(a0 + 90 * i / n)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


# --- the .ico file ---------------------------------------------------------

def _bytes_rgba(art):
    """Rows top to bottom of (r, g, b, a) bytes."""
    rows = []
    for line in art.px:
        row = []
        for r, g, b, a in line:
            A = int(round(a * 255))
            if A == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((int(round(r * 255)), int(round(g * 255)), int(round(b * 255)), A))
        rows.append(row)
    return rows


def _dib(art):
    """A 32-bit DIB with alpha and the AND mask that older systems read."""
    n = art.size
    rows = _bytes_rgba(art)
    header = struct.pack("<IiiHHIIiiII", 40, n, n * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    mask = bytearray()
    stride = (n + 31) // 32 * 4
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, (r, g, b, a) in enumerate(row):
            xor += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(xor) + bytes(mask)


def _png(art):
    n = art.size
    raw = bytearray()
    for row in _bytes_rgba(art):
        raw.append(0)
        for px in row:
            raw += bytes(px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def write_ico(path, arts, png_from=256):
    """An icon file of the images, smallest first; those of png_from pixels
    and more (256 px only, unless asked) as PNG."""
    arts = sorted(arts, key=lambda a: a.size)
    images = [_png(a) if a.size >= png_from else _dib(a) for a in arts]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for a, img in zip(arts, images):
        dim = 0 if a.size >= 256 else a.size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))
