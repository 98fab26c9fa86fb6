#!/usr/bin/env python3
"""Draws the uninstall icon: a light waste bin on a dark rounded square, 16 x 16 pixels, 32-bit.

Writes a Windows icon file with one image: a 6-byte header, one 16-byte directory entry, a 40-byte
BITMAPINFOHEADER (height 32: colour rows and mask rows), 1024 bytes of BGRA rows bottom-up and a
64-byte AND mask (1 = transparent), 1150 bytes in all. Edges are smoothed by 8 x 8 supersampling, so the
output depends on nothing but this script.
"""
import struct
import sys

SIZE = 16
SAMPLES = 8
BACKGROUND = (0x24, 0x2A, 0x33)  # dark slate
GLYPH = (0xEC, 0xEF, 0xF3)       # near white
SLOT = BACKGROUND


def inside_rounded_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_rect(x, y, left, top, right, bottom):
    return left <= x <= right and top <= y <= bottom


def colour_at(x, y):
    """The colour of one sample point, or None outside the icon's shape."""
    if not inside_rounded_rect(x, y, 0.5, 0.5, 15.5, 15.5, 3.0):
        return None
    handle = inside_rect(x, y, 6.0, 2.0, 10.0, 3.0)
    lid = inside_rounded_rect(x, y, 3.0, 3.0, 13.0, 5.0, 0.5)
    body = inside_rounded_rect(x, y, 4.0, 6.0, 12.0, 14.0, 1.2)
    slots = any(inside_rect(x, y, sx, 7.5, sx + 1.0, 12.5) for sx in (6.0, 9.0))
    if body and slots:
        return SLOT
    if handle or lid or body:
        return GLYPH
    return BACKGROUND


def render():
    """Rows top-down of (b, g, r, a) pixels."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            total = [0, 0, 0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    if c is None:
                        continue
                    covered += 1
                    for i in range(3):
                        total[i] += c[i]
            if covered == 0:
                row.append((0, 0, 0, 0))
                continue
            r, g, b = (round(t / covered) for t in total)
            row.append((b, g, r, round(255 * covered / SAMPLES ** 2)))
        rows.append(row)
    return rows


def icon_bytes(rows):
    colour = b"".join(bytes(p) for row in reversed(rows) for p in row)
    mask = bytearray()
    for row in reversed(rows):
        bits = 0
        for px, p in enumerate(row):
            if p[3] == 0:
                bits |= 1 << (31 - px)
        mask += struct.pack(">I", bits)
    image = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image += colour + bytes(mask)
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    data = header + entry + image
    assert len(data) == 1150, len(data)
    return data


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(icon_bytes(render()))
