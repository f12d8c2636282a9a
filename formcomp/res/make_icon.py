#!/usr/bin/env python3
"""Writes form.ico, the form library's class icon: a 32x32 window outline with a title bar."""
import struct
import sys

SIZE = 32

def pixel(x, y):
    # Rows run bottom-up in the icon's bitmap; y counts from the top here.
    if 4 <= x <= 27 and 5 <= y <= 26:
        if x in (4, 27) or y in (5, 26):
            return (0x40, 0x40, 0x40, 0xFF)
        if y <= 9:
            return (0xA0, 0x30, 0x00, 0xFF)
        return (0xF0, 0xF0, 0xF0, 0xFF)
    return (0, 0, 0, 0)

def main(path):
    rows = []
    for y in reversed(range(SIZE)):
        rows.append(b"".join(bytes(pixel(x, y)) for x in range(SIZE)))
    colour = b"".join(rows)
    mask = bytes(SIZE * SIZE // 8)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image = header + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 22)
    with open(path, "wb") as out:
        out.write(directory + image)

if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "form.ico")
