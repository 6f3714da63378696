#!/usr/bin/env python3
"""Draws the demo's program icon: a swirl of green and gold dots round a
bright centre on a dark rounded square, at 16, 32 and 48 pixels, written as a
Windows .ico of 32-bit images.

usage: make_icon.py OUT.ico

The output depends on nothing but this script, so the committed icon can be
made again byte for byte.
"""
import math
import struct
import sys

SIZES = (16, 32, 48)
SAMPLES = 4  # per axis, for smooth edges


def coverage_rounded_square(x, y, size):
    radius = size * 0.22
    cx = min(max(x, radius), size - radius)
    cy = min(max(y, radius), size - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def dots(size):
    """The swirl: (x, y, radius, (r, g, b)) from the outside in."""
    out = []
    count = 11
    for i in range(count):
        t = i / (count - 1)
        angle = 2.4 * math.pi * t
        distance = size * (0.40 - 0.30 * t)
        radius = size * (0.085 - 0.035 * t)
        green = (40 + int(180 * (1 - t)), 200, 60)
        gold = (250, 210, 60)
        colour = tuple(int(g + (h - g) * t) for g, h in zip(green, gold))
        out.append((size / 2 + distance * math.cos(angle),
                    size / 2 + distance * math.sin(angle), radius, colour))
    out.append((size / 2, size / 2, size * 0.07, (255, 250, 220)))
    return out


def pixel(size, px, py, swirl):
    total = [0.0, 0.0, 0.0, 0.0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            y = py + (sy + 0.5) / SAMPLES
            if not coverage_rounded_square(x, y, size):
                continue
            colour = (18, 28, 40)
            for dx, dy, r, c in swirl:
                if (x - dx) ** 2 + (y - dy) ** 2 <= r * r:
                    colour = c
            for k in range(3):
                total[k] += colour[k]
            total[3] += 1
    n = SAMPLES * SAMPLES
    if total[3] == 0:
        return (0, 0, 0, 0)
    # Straight (not premultiplied) alpha, as icons store it.
    return tuple(int(round(total[k] / total[3])) for k in range(3)) + (
        int(round(255 * total[3] / n)),)


def image(size):
    swirl = dots(size)
    rows = []
    for py in range(size - 1, -1, -1):  # bottom-up, as in a bitmap
        row = b""
        for px in range(size):
            r, g, b, a = pixel(size, px, py, swirl)
            row += bytes((b, g, r, a))
        rows.append(row)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    mask_row = ((size + 31) // 32) * 4
    return header + b"".join(rows) + bytes(mask_row * size)


def main():
    if len(sys.argv) != 2:
        print(next(l for l in __doc__.splitlines() if l.startswith("usage")), file=sys.stderr)
        return 2
    images = [image(size) for size in SIZES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        directory += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as f:
        f.write(directory + b"".join(images))
    return 0


if __name__ == "__main__":
    sys.exit(main())
