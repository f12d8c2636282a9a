#!/usr/bin/env python3
"""Reads the .BMP file the engine wrote from a metafile snapshot with nothing but struct:
the file header, the info header and every pixel, which must be the metafile's red."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
magic, size, reserved1, reserved2, offset = struct.unpack_from("<2sIHHI", data, 0)
assert magic == b"BM", magic
assert size == len(data), (size, len(data))
assert (reserved1, reserved2) == (0, 0)
header = struct.unpack_from("<IiiHHIIiiII", data, 14)
info_size, width, height, planes, bits, compression, image_size, _, _, used, _ = header
assert info_size == 40 and planes == 1 and compression == 0, header
assert bits == 24, bits
assert width > 0 and height > 0, (width, height)
stride = (width * bits + 31) // 32 * 4
assert offset == 14 + 40 + 4 * used, (offset, used)
assert image_size == stride * height and offset + image_size == len(data), (image_size, stride, height)
for row in range(height):
    start = offset + row * stride
    for x in range(width):
        blue, green, red = data[start + 3 * x:start + 3 * x + 3]
        assert (red, green, blue) == (255, 0, 0), (row, x, red, green, blue)
print(f"snapshot {width} x {height}, {bits} bits: every pixel red")
