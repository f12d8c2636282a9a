#!/usr/bin/env python3
"""Writes the bitmap files of the picture-control tests with Python's struct module,
independently of the engine's reader, into bitmaps/ beside this script:

  good-24.bmp          4 by 2 pixels, 24 bits, a 40-byte header: a picture
  good-8.bmp           3 by 3 pixels, 8 bits, no colours-used count: 256 table entries
  good-core-4.bmp      2 by 2 pixels, 4 bits, the 12-byte header with 3-byte entries
  not-bitmap.bmp       starts with "XX"
  truncated.bmp        good-24.bmp without its last row
  bits-past-end.bmp    a 24-bit header claiming 100 by 100 pixels over 4 bytes of bits
  table-past-end.bmp   8 bits, the colour table runs past the end of the file
  colours-over.bmp     4 bits with a colours-used count of 17 (more than 2^4)
  huge.bmp             a 40000 by 40000 header over a few bytes
  zero-width.bmp       width 0
  bad-bitcount.bmp     7 bits per pixel
  short-header.bmp     header size 20 (neither the 12- nor a 40-byte header)

Run: python3 make_bitmap_fixtures.py  (writes the files), or
     python3 make_bitmap_fixtures.py --check  to confirm the committed files are its output."""
import os
import struct
from fixture_files import write_or_check


def file_header(dib):
    return b"BM" + struct.pack("<IHHI", 14 + len(dib), 0, 0, 14)


def info_header(width, height, bits, colours_used=0, compression=0, size=40):
    header = struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, 0, 2835, 2835,
                         colours_used, 0)
    return header + b"\0" * (size - 40)


def rows(width, height, bits, value=0x5A):
    stride = ((width * bits + 31) // 32) * 4
    return bytes([value]) * (stride * height)


def bmp(dib):
    return file_header(dib) + dib


def good_24():
    return bmp(info_header(4, 2, 24) + rows(4, 2, 24))


def good_8():
    return bmp(info_header(3, 3, 8) + b"\x10\x20\x30\x00" * 256 + rows(3, 3, 8, 1))


def good_core_4():
    core = struct.pack("<IHHHH", 12, 2, 2, 1, 4)
    return bmp(core + b"\xff\x00\x00" * 16 + rows(2, 2, 4, 0x12))


def files():
    good = good_24()
    stride24 = ((4 * 24 + 31) // 32) * 4
    return {
        "good-24.bmp": good,
        "good-8.bmp": good_8(),
        "good-core-4.bmp": good_core_4(),
        "not-bitmap.bmp": b"XX" + good[2:],
        "truncated.bmp": good[:-stride24],
        "bits-past-end.bmp": bmp(info_header(100, 100, 24) + b"\0" * 4),
        "table-past-end.bmp": bmp(info_header(1, 1, 8) + b"\0" * 100),
        "colours-over.bmp": bmp(info_header(1, 1, 4, colours_used=17) + b"\0" * (17 * 4) + rows(1, 1, 4)),
        "huge.bmp": bmp(info_header(40000, 40000, 24) + b"\0" * 16),
        "zero-width.bmp": bmp(info_header(0, 5, 24) + b"\0" * 16),
        "bad-bitcount.bmp": bmp(info_header(2, 2, 7) + b"\0" * 64),
        "short-header.bmp": bmp(struct.pack("<IiiHH", 20, 2, 2, 1, 24) + b"\0" * 8 + rows(2, 2, 24)),
    }


if __name__ == "__main__":
    write_or_check(os.path.join(os.path.dirname(os.path.abspath(__file__)), "bitmaps"), files(),
                   "make_bitmap_fixtures.py")
