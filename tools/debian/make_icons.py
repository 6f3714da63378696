#!/usr/bin/env python3
"""Writes the demo's program icon as PNG files for the desktop's icon theme:
OUT_DIR/<size>x<size>/apps/NAME.png for each size, drawn by the same code
that draws the Windows icon (tools/windows/make_icon.py), so both builds
show one picture.

usage: make_icons.py OUT_DIR NAME

The files depend on nothing but the two scripts, so the same sources give
the same bytes.
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "windows"))
import make_icon  # noqa: E402

# The sizes the freedesktop hicolor theme has folders for, up to 256.
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def png(size):
    swirl = make_icon.dots(size)
    rows = bytearray()
    for py in range(size):
        rows += b"\0"  # no filter: the bytes stay simple and fixed
        for px in range(size):
            rows += bytes(make_icon.pixel(size, px, py, swirl))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        print(next(l for l in __doc__.splitlines() if l.startswith("usage")), file=sys.stderr)
        return 2
    out_dir, name = sys.argv[1], sys.argv[2]
    for size in SIZES:
        folder = os.path.join(out_dir, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name + ".png"), "wb") as f:
            f.write(png(size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
