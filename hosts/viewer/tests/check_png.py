#!/usr/bin/env python3
"""Reads back the PNG the viewer rendered, with Python's own zlib: the signature, every
chunk's CRC, the header, the rows, and that a form with controls is on it (more than a
blank area's few colours)."""
import struct
import sys
import zlib


def chunks(data):
    at = 8
    while at < len(data):
        if at + 12 > len(data):
            raise ValueError("chunk cut short at %d" % at)
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError("bad CRC in %r" % kind)
        yield kind, body
        at += 12 + length


def main(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG signature")
    parts = list(chunks(data))
    kinds = [kind for kind, _ in parts]
    if kinds[0] != b"IHDR" or kinds[-1] != b"IEND":
        raise ValueError("chunks in the wrong order: %r" % kinds)
    width, height, depth, colour, method, filtering, interlace = struct.unpack(">IIBBBBB", parts[0][1])
    if (depth, colour, method, filtering, interlace) != (8, 2, 0, 0, 0):
        raise ValueError("unexpected header")
    raw = zlib.decompress(b"".join(body for kind, body in parts if kind == b"IDAT"))
    stride = width * 3 + 1
    if len(raw) != stride * height:
        raise ValueError("rows hold %d bytes, not %d" % (len(raw), stride * height))
    colours = set()
    for y in range(height):
        row = raw[y * stride:(y + 1) * stride]
        if row[0] != 0:
            raise ValueError("row %d uses filter %d" % (y, row[0]))
        for x in range(1, stride, 3):
            colours.add(row[x:x + 3])
    if width < 200 or height < 150:
        raise ValueError("the picture is only %dx%d" % (width, height))
    if len(colours) < 4:
        raise ValueError("the picture shows only %d colours" % len(colours))
    print("%s: %dx%d, %d colours" % (path, width, height, len(colours)))


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except (OSError, ValueError, zlib.error) as error:
        print("check_png: %s" % error)
        sys.exit(1)
