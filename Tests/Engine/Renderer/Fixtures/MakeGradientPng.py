#!/usr/bin/env python3
"""Writes Gradient300x200.png, the upload test's image: 300 by 200 RGBA pixels
whose every channel follows a formula the test recomputes, so a swapped row,
channel or a lost byte shows. Pixel (x, y) holds
    r = x % 256, g = y, b = (7x + 13y) % 256, a = 255 - (x + y) % 128."""
import os
import struct
import zlib

W, H = 300, 200


def pixel(x, y):
    return bytes((x % 256, y, (7 * x + 13 * y) % 256, 255 - (x + y) % 128))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


rows = b"".join(b"\x00" + b"".join(pixel(x, y) for x in range(W)) for y in range(H))
png = (b"\x89PNG\r\n\x1a\n"
       + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(rows, 9))
       + chunk(b"IEND", b""))
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "Gradient300x200.png"), "wb") as out:
    out.write(png)
