#!/usr/bin/env python3
"""Draws the base controls' bitmaps as 16-colour BMP files into the given folder.

Glyph strips (cells of 14 x 13 pixels in one row): 145, 146 and 148 have four cells
(off, on, pushed off, pushed on), 147 and 160 five (the fifth grayed). 147 and 160 use
only the colour-table entries the module replaces by system colours (0 window text,
7 and 8 button face, 10 window frame, 11 window, 15 button highlight).

Palette bitmaps, 24 x 22, for each model's number N: N released, N+1 pressed, N+3 and
N+6 the disabled and the small look; 9130 and 9131 are a spare pair. The OLE container
control module's pair, 1000 released and 1001 pressed, is drawn here too.
"""
import os
import struct
import sys

# The standard 16-colour table (blue, green, red order is applied when writing).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
TEXT, FACE, SHADOW, FRAME, WINDOW, HIGHLIGHT, BLUE, RED = 0, 7, 8, 10, 11, 15, 12, 9


class Canvas:
    def __init__(self, width, height, fill):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge:
                    self.put(x, y, colour)
                elif fill is not None:
                    self.put(x, y, fill)

    def disc(self, cx, cy, radius, colour):
        for y in range(self.height):
            for x in range(self.width):
                if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius:
                    self.put(x, y, colour)

    def bmp(self):
        stride = ((self.width * 4 + 31) // 32) * 4
        rows = b""
        for y in reversed(range(self.height)):
            row = bytearray(stride)
            for x in range(self.width):
                value = self.pixels[y][x]
                row[x // 2] |= value << 4 if x % 2 == 0 else value
            rows += bytes(row)
        table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 4, 0, len(rows), 2835, 2835, 16, 0)
        offset = 14 + len(info) + len(table)
        header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
        return header + info + table + rows


def check_cell(canvas, left, on, pushed, grayed=False):
    inside = FACE if pushed or grayed else WINDOW
    canvas.rect(left + 1, 0, left + 12, 11, SHADOW)
    canvas.rect(left + 2, 1, left + 12, 12, HIGHLIGHT)
    canvas.rect(left + 2, 1, left + 11, 11, FRAME, inside)
    if on or grayed:
        mark = SHADOW if grayed else TEXT
        for i in range(5):
            canvas.put(left + 4 + i, 5 + (i if i < 2 else 4 - i), mark)
            canvas.put(left + 4 + i, 6 + (i if i < 2 else 4 - i), mark)


def radio_cell(canvas, left, on, pushed, grayed=False):
    canvas.disc(left + 7, 6, 6, HIGHLIGHT)
    canvas.disc(left + 6, 5, 6, SHADOW)
    canvas.disc(left + 6, 6, 5, FRAME)
    canvas.disc(left + 6, 6, 4, FACE if pushed or grayed else WINDOW)
    if on or grayed:
        canvas.disc(left + 6, 6, 2, SHADOW if grayed else TEXT)


def strip(draw, cells):
    canvas = Canvas(14 * cells, 13, FACE)
    looks = [(False, False), (True, False), (False, True), (True, True), (False, False)]
    for cell in range(cells):
        on, pushed = looks[cell]
        draw(canvas, cell * 14, on, pushed, grayed=(cell == 4))
    return canvas


def tool_symbol(canvas, kind, colour):
    if kind == 0:  # push button
        canvas.rect(4, 6, 19, 15, colour, FACE)
    elif kind == 1:  # option button
        canvas.disc(7, 11, 3, colour)
        canvas.rect(12, 10, 19, 11, colour)
    elif kind == 2:  # check box
        canvas.rect(4, 8, 10, 14, colour, WINDOW)
        canvas.rect(13, 10, 19, 11, colour)
    elif kind == 3:  # vertical scroll bar
        canvas.rect(9, 3, 14, 18, colour, WINDOW)
        canvas.rect(9, 8, 14, 11, colour, FACE)
    elif kind == 4:  # horizontal scroll bar
        canvas.rect(3, 8, 20, 13, colour, WINDOW)
        canvas.rect(8, 8, 11, 13, colour, FACE)
    elif kind == 5:  # group box
        canvas.rect(3, 6, 20, 18, colour)
        canvas.rect(5, 5, 11, 6, colour)
    elif kind == 6:  # list box
        canvas.rect(4, 3, 19, 18, colour, WINDOW)
        for y in (6, 9, 12, 15):
            canvas.rect(6, y, 15, y, colour)
    elif kind == 7:  # combo box
        canvas.rect(3, 7, 20, 13, colour, WINDOW)
        canvas.rect(15, 7, 20, 13, colour, FACE)
    elif kind == 8:  # edit
        canvas.rect(3, 6, 20, 15, colour, WINDOW)
        canvas.rect(6, 8, 6, 13, colour)
    elif kind == 9:  # label
        canvas.rect(7, 5, 8, 16, colour)
        canvas.rect(7, 15, 15, 16, colour)
    elif kind == 10:  # picture
        canvas.rect(3, 4, 20, 17, colour, WINDOW)
        canvas.disc(9, 9, 2, RED)
        canvas.rect(12, 11, 18, 15, BLUE, BLUE)
    elif kind == 12:  # OLE container: a framed object with a smaller one inside
        canvas.rect(3, 3, 20, 18, colour, WINDOW)
        canvas.rect(6, 6, 13, 12, BLUE, BLUE)
        canvas.rect(11, 10, 17, 15, colour, FACE)
    else:  # the spare pair
        canvas.rect(6, 6, 17, 15, colour)


def tool(kind, look):
    canvas = Canvas(24, 22, FACE)
    pressed = look == "pressed"
    canvas.rect(0, 0, 23, 21, SHADOW if pressed else HIGHLIGHT)
    canvas.rect(1, 1, 23, 21, HIGHLIGHT if pressed else SHADOW)
    canvas.rect(1, 1, 22, 20, FACE)
    tool_symbol(canvas, kind, SHADOW if look == "disabled" else TEXT)
    return canvas


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    files = {
        145: strip(check_cell, 4), 146: strip(check_cell, 4), 148: strip(radio_cell, 4),
        147: strip(radio_cell, 5), 160: strip(check_cell, 5),
    }
    bases = [9010, 9020, 9030, 9040, 9050, 9060, 9070, 9080, 9090, 9110, 9120]
    for kind, base in enumerate(bases):
        for offset, look in ((0, "released"), (1, "pressed"), (3, "disabled"), (6, "small")):
            files[base + offset] = tool(kind, look)
    files[9130], files[9131] = tool(11, "released"), tool(11, "pressed")
    files[1000], files[1001] = tool(12, "released"), tool(12, "pressed")
    for number, canvas in files.items():
        with open(os.path.join(folder, f"bitmap{number}.bmp"), "wb") as out:
            out.write(canvas.bmp())


if __name__ == "__main__":
    main()
