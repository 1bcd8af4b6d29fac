#!/usr/bin/env python3
"""Draws the main program's pictures into app/res/ (the committed files are this script's output):

  QX_Brisko.ico     the program icon: 256, 128, 48 and 32 pixels at 24 bits, 16 pixels at 8 bits
  MenuImages.bmp    the tray menu pictures, three 16 x 16 cells side by side, magenta = transparent
                    (0: the program, 1: Restore, 2: Close)
  Product.bmp       the product picture of the About page, 256 x 192, on white

Plain Python, no libraries: shapes are signed-distance functions sampled several times per pixel.

  tools/draw_app_images.py [output folder]
"""
import math
import os
import struct
import sys

# ---- Shapes: signed distance in picture units (negative inside) ----------------------------------


def rounded_rect(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r

    return d


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def polygon(points):
    """Convex or concave polygon by the even-odd rule."""

    def d(x, y):
        best = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(x - ax - t * ex, y - ay - t * ey))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (ey or 1e-12):
                inside = not inside
        return -best if inside else best

    return d


def segment(ax, ay, bx, by, width):
    def d(x, y):
        ex, ey = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
        return math.hypot(x - ax - t * ex, y - ay - t * ey) - width / 2

    return d


# ---- Paints --------------------------------------------------------------------------------------


def solid(rgb):
    return lambda x, y: rgb


def vertical(y0, c0, y1, c1):
    def p(x, y):
        t = max(0.0, min(1.0, (y - y0) / (y1 - y0)))
        return tuple(a + (b - a) * t for a, b in zip(c0, c1))

    return p


def radial(cx, cy, r, c0, c1):
    def p(x, y):
        t = max(0.0, min(1.0, math.hypot(x - cx, y - cy) / r))
        return tuple(a + (b - a) * t for a, b in zip(c0, c1))

    return p


# ---- Rendering -----------------------------------------------------------------------------------


def render(layers, width, height, background=None, samples=4):
    """layers: (shape, paint) in picture units: the height spans 0..1, and a wider picture shows the
    square 0..1 in its middle. Returns rows of (r, g, b, coverage) for all layers together."""
    rows = []
    offsets = [(i + 0.5) / samples for i in range(samples)]
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0]
            covered = 0
            for oy in offsets:
                for ox in offsets:
                    x = (px + ox - (width - height) / 2) / height
                    y = (py + oy) / height
                    colour = background
                    for shape, paint in layers:
                        if shape(x, y) <= 0:
                            colour = paint(x, y)
                    if colour is not None:
                        covered += 1
                        for k in range(3):
                            acc[k] += colour[k]
            if covered:
                row.append(tuple(int(round(a / covered)) for a in acc) + (covered / samples**2,))
            else:
                row.append((0, 0, 0, 0.0))
        rows.append(row)
    return rows


# ---- The pictures --------------------------------------------------------------------------------

BODY_TOP, BODY_BOTTOM = (88, 104, 124), (34, 44, 58)
BUTTON_CENTRE, BUTTON_EDGE = (72, 190, 255), (16, 104, 184)
WHITE = (255, 255, 255)


def enclosure_layers(small=False):
    """The enclosure seen from the front: a dark case, its round backup button with a down arrow,
    a connector on top and a status light."""
    w = 0.07 if small else 0.045
    layers = [
        (rounded_rect(0.40, 0.05, 0.60, 0.22, 0.03), solid((150, 160, 172))),
        (rounded_rect(0.08, 0.17, 0.92, 0.93, 0.12), vertical(0.17, BODY_TOP, 0.93, BODY_BOTTOM)),
        (rounded_rect(0.13, 0.22, 0.87, 0.30, 0.04), solid((120, 136, 156))),
        (circle(0.50, 0.58, 0.28), radial(0.44, 0.50, 0.34, BUTTON_CENTRE, BUTTON_EDGE)),
        (ring(0.50, 0.58, 0.28, w), solid((210, 230, 245))),
        (
            polygon([(0.44, 0.40), (0.56, 0.40), (0.56, 0.58), (0.66, 0.58), (0.50, 0.76), (0.34, 0.58), (0.44, 0.58)]),
            solid(WHITE),
        ),
    ]
    if not small:
        layers.append((circle(0.80, 0.85, 0.03), solid((90, 230, 110))))
    return layers


def restore_layers():
    return [
        (rounded_rect(0.08, 0.16, 0.92, 0.86, 0.06), solid((40, 70, 120))),
        (rounded_rect(0.14, 0.34, 0.86, 0.80, 0.02), solid(WHITE)),
        (polygon([(0.50, 0.38), (0.74, 0.62), (0.58, 0.62), (0.58, 0.76), (0.42, 0.76), (0.42, 0.62), (0.26, 0.62)]),
         solid(BUTTON_EDGE)),
    ]


def close_layers():
    return [
        (circle(0.5, 0.5, 0.44), radial(0.42, 0.40, 0.5, (240, 90, 80), (170, 30, 30))),
        (segment(0.32, 0.32, 0.68, 0.68, 0.13), solid(WHITE)),
        (segment(0.68, 0.32, 0.32, 0.68, 0.13), solid(WHITE)),
    ]


def curve(points, width, steps=24):
    """A cubic Bezier stroke through four control points."""
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = points
    pts = []
    for i in range(steps + 1):
        t = i / steps
        a, b, c, d = (1 - t) ** 3, 3 * t * (1 - t) ** 2, 3 * t * t * (1 - t), t**3
        pts.append((a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3))
    pieces = [segment(ax, ay, bx, by, width) for (ax, ay), (bx, by) in zip(pts, pts[1:])]
    return lambda x, y: min(piece(x, y) for piece in pieces)


def product_layers():
    """The enclosure in a three-quarter view, its cable running off to the right, on a white
    ground with a soft shadow."""
    return [
        (rounded_rect(0.10, 0.80, 1.02, 0.90, 0.05), solid((232, 234, 238))),
        (curve([(0.90, 0.52), (1.05, 0.55), (1.00, 0.84), (1.17, 0.86)], 0.028), solid((52, 56, 62))),
        (rounded_rect(0.885, 0.485, 0.955, 0.555, 0.01), solid((150, 160, 172))),
        (polygon([(0.78, 0.30), (0.92, 0.22), (0.92, 0.72), (0.78, 0.82)]), vertical(0.22, (58, 70, 86), 0.82, (24, 30, 40))),
        (polygon([(0.18, 0.30), (0.32, 0.22), (0.92, 0.22), (0.78, 0.30)]), solid((132, 148, 168))),
        (rounded_rect(0.18, 0.30, 0.78, 0.82, 0.025), vertical(0.30, BODY_TOP, 0.82, BODY_BOTTOM)),
        (rounded_rect(0.21, 0.33, 0.75, 0.37, 0.015), solid((120, 136, 156))),
        (circle(0.48, 0.575, 0.155), radial(0.44, 0.52, 0.2, BUTTON_CENTRE, BUTTON_EDGE)),
        (ring(0.48, 0.575, 0.155, 0.02), solid((210, 230, 245))),
        (
            polygon([(0.455, 0.48), (0.505, 0.48), (0.505, 0.575), (0.55, 0.575), (0.48, 0.67), (0.41, 0.575),
                     (0.455, 0.575)]),
            solid(WHITE),
        ),
        (circle(0.725, 0.775, 0.014), solid((90, 230, 110))),
    ]


# ---- File formats --------------------------------------------------------------------------------


MENU_GROUND = (240, 240, 240)


def flatten(rows, key=None):
    """Pixels at least half covered; the others are None (transparent), or the key colour. Over a
    key colour the edges blend into a menu's light ground instead, so no key colour bleeds in."""
    out = []
    for row in rows:
        line = []
        for r, g, b, a in row:
            if a < 0.5:
                line.append(key)
            elif key is None:
                line.append((r, g, b))
            else:
                line.append(tuple(int(round(c * a + k * (1 - a))) for c, k in zip((r, g, b), MENU_GROUND)))
        out.append(line)
    return out


def bmp_rows_24(pixels, fill=(0, 0, 0)):
    data = b""
    for line in reversed(pixels):  # bottom-up
        raw = b"".join(bytes((p or fill)[::-1]) for p in line)
        data += raw + b"\0" * (-len(raw) % 4)
    return data


def and_mask(pixels):
    data = b""
    for line in reversed(pixels):
        bits = 0
        raw = bytearray()
        for i, p in enumerate(line):
            bits = bits << 1 | (1 if p is None else 0)
            if i % 8 == 7:
                raw.append(bits)
                bits = 0
        if len(line) % 8:
            raw.append(bits << (8 - len(line) % 8))
        data += bytes(raw) + b"\0" * (-len(raw) % 4)
    return data


def write_bmp(path, pixels):
    height, width = len(pixels), len(pixels[0])
    data = bmp_rows_24(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(header) + len(data), 0, 0, 14 + len(header)))
        f.write(header + data)


def icon_image(pixels, bits):
    size = len(pixels)
    mask = and_mask(pixels)
    if bits == 24:
        palette, xor = b"", bmp_rows_24(pixels)
    else:
        colours = sorted({p for line in pixels for p in line if p is not None} | {(0, 0, 0)})
        assert len(colours) <= 256
        index = {c: i for i, c in enumerate(colours)}
        palette = b"".join(bytes(c[::-1]) + b"\0" for c in colours) + b"\0\0\0\0" * (256 - len(colours))
        xor = b""
        for line in reversed(pixels):
            raw = bytes(index[p or (0, 0, 0)] for p in line)
            xor += raw + b"\0" * (-len(raw) % 4)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bits, 0, len(xor) + len(mask), 0, 0,
                         256 if bits == 8 else 0, 0)
    return header + palette + xor + mask


def write_ico(path, images):
    """images: (size, bits, pixels)"""
    entries, blobs = b"", b""
    offset = 6 + 16 * len(images)
    for size, bits, pixels in images:
        blob = icon_image(pixels, bits)
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, bits, len(blob), offset)
        blobs += blob
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)) + entries + blobs)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "app", "res")
    icons = []
    for size, bits in ((256, 24), (128, 24), (48, 24), (32, 24), (16, 8)):
        samples = 3 if size >= 128 else 5
        rows = render(enclosure_layers(small=size <= 32), size, size, samples=samples)
        icons.append((size, bits, flatten(rows)))
    write_ico(os.path.join(out, "QX_Brisko.ico"), icons)

    magenta = (255, 0, 255)
    cells = [flatten(render(layers, 16, 16, samples=5), key=magenta)
             for layers in (enclosure_layers(small=True), restore_layers(), close_layers())]
    strip = [sum((cell[y] for cell in cells), []) for y in range(16)]
    write_bmp(os.path.join(out, "MenuImages.bmp"), strip)

    write_bmp(os.path.join(out, "Product.bmp"), flatten(render(product_layers(), 256, 192, background=WHITE, samples=3)))


if __name__ == "__main__":
    main()
