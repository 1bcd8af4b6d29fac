#!/usr/bin/env python3
"""Draws the setup wizard's skin: background 130, buttons 131-136, check box 142-143, icon 128.

    draw_setup_skin.py OUTDIR

Writes BMP files (24 bits per pixel; the close button's pictures 32) and setup.ico into OUTDIR.
Everything is drawn from simple shapes here, so the pictures need no source files.
"""
import os
import struct
import sys

KEY = (255, 0, 255)  # the key colour: pixels of it become holes in the window


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0), alpha=255):
        self.w, self.h = w, h
        self.px = [[fill for _ in range(w)] for _ in range(h)]
        self.alpha = [[alpha for _ in range(w)] for _ in range(h)]

    def set(self, x, y, c, a=255):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c
            self.alpha[y][x] = a

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = c

    def vgradient(self, x0, y0, x1, y1, top, bottom):
        n = max(1, y1 - y0 - 1)
        for y in range(y0, y1):
            t = (y - y0) / n
            self.rect(x0, y, x1, y + 1, mix(top, bottom, t))

    def frame(self, x0, y0, x1, y1, c):
        self.rect(x0, y0, x1, y0 + 1, c)
        self.rect(x0, y1 - 1, x1, y1, c)
        self.rect(x0, y0, x0 + 1, y1, c)
        self.rect(x1 - 1, y0, x1, y1, c)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(steps + 1):
            t = i / steps
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            for dy in range(width):
                for dx in range(width):
                    self.set(int(x) + dx, int(y) + dy, c)

    def round_corners(self, r, c):
        """Paints the outside of quarter circles of radius r in each corner with c."""
        for y in range(r):
            for x in range(r):
                if (r - x - 0.5) ** 2 + (r - y - 0.5) ** 2 > r * r:
                    for (px, py) in ((x, y), (self.w - 1 - x, y), (x, self.h - 1 - y),
                                     (self.w - 1 - x, self.h - 1 - y)):
                        self.px[py][px] = c
                        self.alpha[py][px] = 0


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def bmp_bytes(canvas, bits):
    row = ((canvas.w * bits // 8) + 3) & ~3
    data = bytearray()
    for y in range(canvas.h - 1, -1, -1):  # bottom-up
        line = bytearray()
        for x in range(canvas.w):
            r, g, b = canvas.px[y][x]
            line += bytes((b, g, r)) if bits == 24 else bytes((b, g, r, canvas.alpha[y][x]))
        line += b"\0" * (row - len(line))
        data += line
    header = struct.pack("<IiiHHIIiiII", 40, canvas.w, canvas.h, 1, bits, 0, len(data), 2835, 2835, 0, 0)
    return header, bytes(data)


def write_bmp(path, canvas, bits=24):
    header, data = bmp_bytes(canvas, bits)
    offset = 14 + len(header)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + header + data)


def write_ico(path, canvases):
    images = []
    for c in canvases:
        header, data = bmp_bytes(c, 32)
        # An icon's bitmap header counts the colour and the mask rows; the mask is all zero (alpha rules).
        header = struct.pack("<IiiHHIIiiII", 40, c.w, c.h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        mask_row = ((c.w + 31) // 32) * 4
        images.append(header + data + b"\0" * (mask_row * c.h))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, img in zip(canvases, images):
        out += struct.pack("<BBBBHHII", c.w % 256, c.h % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


PANEL = (71, 93, 173)  # the content panel; the check box paints the same colour around its picture
BAND = (28, 40, 86)


def draw_enclosure(c, x0, y0, scale):
    """A USB disk enclosure with an arrow into it: the left panel's picture."""
    s = scale
    # body
    for i in range(int(70 * s)):
        c.rect(x0, y0 + i, x0 + int(110 * s), y0 + i + 1, mix((214, 220, 232), (150, 160, 182), i / (70 * s)))
    c.frame(x0, y0, x0 + int(110 * s), y0 + int(70 * s), (60, 66, 84))
    # front slot, the button and its light
    c.rect(x0 + int(12 * s), y0 + int(50 * s), x0 + int(80 * s), y0 + int(54 * s), (90, 96, 116))
    c.disc(x0 + int(94 * s), y0 + int(52 * s), 5 * s, (60, 66, 84))
    c.disc(x0 + int(94 * s), y0 + int(52 * s), 3.5 * s, (110, 220, 120))
    # cable
    c.line(x0 + int(55 * s), y0 + int(70 * s), x0 + int(55 * s), y0 + int(100 * s), (40, 44, 56), 3)
    c.rect(x0 + int(48 * s), y0 + int(100 * s), x0 + int(63 * s), y0 + int(112 * s), (40, 44, 56))
    # arrow from the computer into the disk
    ax = x0 + int(55 * s)
    c.rect(ax - 6, y0 - int(48 * s), ax + 6, y0 - int(14 * s), (255, 200, 60))
    for i in range(14):
        c.rect(ax - 14 + i, y0 - int(14 * s) + i, ax + 14 - i, y0 - int(14 * s) + i + 1, (255, 200, 60))


def background():
    w, h = 584, 411
    c = Canvas(w, h, PANEL)
    c.vgradient(0, 0, w, 44, (246, 247, 250), (214, 218, 228))  # light title bar
    c.rect(0, 43, w, 44, (150, 156, 170))
    # close-button cell at the top right, behind the close button at (552, 11)
    c.rect(548, 7, 576, 32, (200, 205, 218))
    c.frame(548, 7, 576, 32, (160, 166, 182))
    c.vgradient(0, 44, w, 104, (40, 58, 118), BAND)  # dark heading band
    c.rect(0, 104, w, 106, (255, 200, 60))
    # left panel with its picture, the right content panel
    c.vgradient(0, 106, 186, 362, (52, 70, 140), (30, 42, 92))
    c.rect(186, 106, 188, 362, (120, 138, 205))
    draw_enclosure(c, 38, 196, 1.0)
    c.rect(188, 106, w, 362, PANEL)
    # grey button band
    c.rect(0, 362, w, 363, (150, 156, 170))
    c.vgradient(0, 363, w, h, (224, 226, 232), (196, 199, 208))
    c.frame(0, 0, w, h, (96, 104, 126))
    c.round_corners(10, KEY)
    return c


def push_button(top, bottom, edge):
    c = Canvas(111, 22)
    c.vgradient(0, 0, 111, 22, top, bottom)
    c.frame(0, 0, 111, 22, edge)
    c.rect(1, 1, 110, 2, mix(top, (255, 255, 255), 0.4))
    return c


def close_button(face, cross, alpha=255):
    c = Canvas(20, 17, face, alpha)
    c.vgradient(0, 0, 20, 17, mix(face, (255, 255, 255), 0.3), face)
    c.frame(0, 0, 20, 17, mix(face, (0, 0, 0), 0.4))
    c.line(6, 4, 13, 11, cross, 2)
    c.line(13, 4, 6, 11, cross, 2)
    return c


def check_box(checked):
    c = Canvas(21, 24, PANEL)
    c.rect(3, 5, 18, 20, (250, 250, 252))
    c.frame(3, 5, 18, 20, (30, 42, 92))
    if checked:
        c.line(6, 12, 9, 16, (30, 140, 60), 2)
        c.line(9, 16, 15, 8, (30, 140, 60), 2)
    return c


def icon(size):
    c = Canvas(size, size, (0, 0, 0), 0)
    s = size / 32
    for y in range(int(8 * s), int(26 * s)):
        for x in range(int(3 * s), int(29 * s)):
            c.set(x, y, mix((214, 220, 232), (120, 130, 160), (y - 8 * s) / (18 * s)))
    for x in range(int(3 * s), int(29 * s)):
        c.set(x, int(8 * s), (50, 56, 80))
        c.set(x, int(26 * s) - 1, (50, 56, 80))
    for y in range(int(8 * s), int(26 * s)):
        c.set(int(3 * s), y, (50, 56, 80))
        c.set(int(29 * s) - 1, y, (50, 56, 80))
    c.disc(24 * s, 21 * s, 2 * s, (80, 220, 110))
    for i in range(int(6 * s)):
        c.set(int(16 * s) - i, int(5 * s) + i, (255, 190, 40))
        c.set(int(16 * s) + i, int(5 * s) + i, (255, 190, 40))
    return c


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_bmp(os.path.join(out, "background.bmp"), background())
    write_bmp(os.path.join(out, "button_normal.bmp"), push_button((88, 112, 196), (50, 68, 140), (28, 40, 86)))
    write_bmp(os.path.join(out, "button_pressed.bmp"), push_button((40, 56, 120), (70, 92, 170), (20, 28, 64)))
    write_bmp(os.path.join(out, "button_hover.bmp"), push_button((120, 146, 226), (70, 92, 176), (28, 40, 86)))
    write_bmp(os.path.join(out, "close_normal.bmp"), close_button((200, 205, 218), (85, 0, 0)), 32)
    write_bmp(os.path.join(out, "close_hover.bmp"), close_button((226, 90, 80), (255, 255, 255)), 32)
    write_bmp(os.path.join(out, "close_disabled.bmp"), close_button((200, 205, 218), (160, 164, 176)))
    write_bmp(os.path.join(out, "check_unchecked.bmp"), check_box(False))
    write_bmp(os.path.join(out, "check_checked.bmp"), check_box(True))
    write_ico(os.path.join(out, "setup.ico"), [icon(32), icon(16)])


if __name__ == "__main__":
    main()
