#!/usr/bin/python3
"""Tells whether two PNG files hold the same picture.

    same_png_pixels.py A.png B.png

Exits 0 when both decode to the same size, pixel format and pixels (and
palette), 1 when they differ or either cannot be read. The compressed bytes
do not matter: a zlib or encoder setting that packs the same pixels
otherwise gives the same answer. `make gallery` keeps a picture whose
pixels did not change, so that remaking the gallery changes no file.

Reads non-interlaced pictures of any colour type and bit depth with the
Python standard library alone; an interlaced one counts as the same only
when its decoded data is byte for byte the same.
"""

import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
# Samples per pixel by colour type.
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def read_png(path):
    """(header, palette, decoded data) of a PNG file; None when it cannot be read."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    if not data.startswith(SIGNATURE):
        return None
    header = None
    palette = b""
    idat = []
    at = len(SIGNATURE)
    while at + 8 <= len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        if len(body) != length:
            return None
        if kind == b"IHDR":
            header = body
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        at += 12 + length
    if header is None or len(header) != 13:
        return None
    try:
        decoded = zlib.decompress(b"".join(idat))
    except zlib.error:
        return None
    return header, palette, decoded


def unfiltered(header, decoded):
    """The rows of a non-interlaced picture without their filters, or None."""
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if interlace != 0 or colour not in CHANNELS:
        return None
    bits = width * CHANNELS[colour] * depth
    stride = (bits + 7) // 8
    step = max(1, CHANNELS[colour] * depth // 8)
    if len(decoded) < height * (stride + 1):
        return None
    rows = []
    prior = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = decoded[start]
        row = bytearray(decoded[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(step, stride):
                row[i] = (row[i] + row[i - step]) & 0xFF
        elif kind == 2:
            row = bytearray((a + b) & 0xFF for a, b in zip(row, prior))
        elif kind == 3:
            for i in range(stride):
                left = row[i - step] if i >= step else 0
                row[i] = (row[i] + ((left + prior[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = row[i - step] if i >= step else 0
                b = prior[i]
                c = prior[i - step] if i >= step else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                near = a if pa <= pb and pa <= pc else b if pb <= pc else c
                row[i] = (row[i] + near) & 0xFF
        elif kind != 0:
            return None
        rows.append(bytes(row))
        prior = row
    return b"".join(rows)


def same(a, b):
    first = read_png(a)
    second = read_png(b)
    if first is None or second is None:
        return False
    if first[0] != second[0] or first[1] != second[1]:
        return False
    if first[2] == second[2]:
        return True
    pixels = unfiltered(first[0], first[2])
    return pixels is not None and pixels == unfiltered(second[0], second[2])


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: same_png_pixels.py A.png B.png")
    sys.exit(0 if same(sys.argv[1], sys.argv[2]) else 1)


if __name__ == "__main__":
    main()
