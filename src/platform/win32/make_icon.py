#!/usr/bin/env python3
"""Draws the program's icon and writes it as plenvo.ico: 32 x 32 pixels, 16 colours.

A drawing sheet with a line and a circle on it, and a green arrow that carries the drawing
away to the target program. Run it again after changing the picture:

    python3 src/platform/win32/make_icon.py src/platform/win32/plenvo.ico
"""

import math
import struct
import sys

SIZE = 32

# The 16-colour palette every display can show, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, DARK_GREEN, NAVY, SILVER, GRAY, RED, GREEN, BLUE, WHITE = 0, 2, 4, 7, 8, 9, 10, 12, 15
CLEAR = None


def draw():
    pixels = [[CLEAR] * SIZE for _ in range(SIZE)]

    def put(x, y, colour):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            pixels[y][x] = colour

    # The sheet, its outline and the folded corner at the top right.
    left, top, right, bottom, fold = 3, 1, 24, 29, 6
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if x - (right - fold) > y - top:
                continue  # cut off by the fold
            edge = x in (left, right) or y in (top, bottom) or x - (right - fold) == y - top
            put(x, y, BLACK if edge else WHITE)
    for i in range(fold + 1):
        for x in range(right - fold, right - fold + i + 1):
            put(x, top + i, SILVER if x < right - fold + i else BLACK)
        put(right - fold, top + i, BLACK)
    for x in range(right - fold, right + 1):
        put(x, top + fold, BLACK)

    # Title lines of the drawing.
    for x in range(6, 16):
        put(x, 4, GRAY)
    for x in range(6, 12):
        put(x, 6, GRAY)

    # A circle (the ARC and CIRCLE records) and a line through it (the LINE records).
    cx, cy, r = 13, 18, 6
    for step in range(360):
        a = math.radians(step)
        put(round(cx + r * math.cos(a)), round(cy + r * math.sin(a)), RED)
    x0, y0, x1, y1 = 6, 26, 21, 9
    steps = max(abs(x1 - x0), abs(y1 - y0))
    for i in range(steps + 1):
        put(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), NAVY)
        put(round(x0 + (x1 - x0) * i / steps) + 1, round(y0 + (y1 - y0) * i / steps), BLUE)

    # The arrow to the right, over the sheet's lower right corner.
    for y in range(21, 26):
        for x in range(17, 25):
            put(x, y, GREEN)
    for i in range(7):
        for y in range(17 + i, 30 - i):
            put(25 + i, y, GREEN)
    for x in range(17, 25):
        put(x, 20, DARK_GREEN)
        put(x, 26, DARK_GREEN)
    put(17, 21, DARK_GREEN)
    put(17, 25, DARK_GREEN)
    for y in range(21, 26):
        put(16, y, DARK_GREEN)
    for i in range(7):
        put(25 + i, 16 + i, DARK_GREEN)
        put(25 + i, 30 - i, DARK_GREEN)
    for y in range(16, 21):
        put(25, y, DARK_GREEN)
    for y in range(26, 31):
        put(25, y, DARK_GREEN)
    put(31, 23, DARK_GREEN)
    return pixels


def ico_bytes(pixels):
    # XOR bitmap: 4 bits a pixel, rows bottom-up; AND mask: 1 bit a pixel, 1 = transparent.
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):
        for x in range(0, SIZE, 2):
            hi = row[x] if row[x] is not None else 0
            lo = row[x + 1] if row[x + 1] is not None else 0
            xor.append((hi << 4) | lo)
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (1 if row[x] is None else 0)
        mask += struct.pack(">I", bits)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask),
                         0, 0, 16, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "plenvo.ico"
    with open(path, "wb") as out:
        out.write(ico_bytes(draw()))


if __name__ == "__main__":
    main()
