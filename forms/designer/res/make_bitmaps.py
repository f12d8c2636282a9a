#!/usr/bin/env python3
"""Writes the script editor's 16-colour bitmaps: marks.bmp (ten 16x16 line-mark images),
hand.bmp (the 33x31 pointing hand of the message popups) and errorbutton.bmp (three
11x11 images of the error button, 16 pixels apart)."""
import struct
import sys

# The standard 16-colour palette; entries 0, 7, 8, 10, 11 and 15 follow system colours.
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
WINDOW, BLACK, RED, YELLOW, BLUE, FACE, DARK, ARROW = 11, 0, 9, 11, 12, 7, 8, 3
# The marks' entry 3 is a fixed yellow for the stop arrow: entry 11 becomes the window
# colour, on which an arrow of it would not show.
MARK_PALETTE = PALETTE[:ARROW] + [(255, 255, 0)] + PALETTE[ARROW + 1:]

def write(path, width, height, pixel, palette=PALETTE):
    stride = ((width * 4 + 31) // 32) * 4
    rows = bytearray()
    for y in reversed(range(height)):
        row = bytearray(stride)
        for x in range(width):
            value = pixel(x, y) & 15
            row[x // 2] |= value << 4 if x % 2 == 0 else value
        rows += row
    header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 0, len(rows), 2835, 2835, 16, 16)
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + len(header) + len(table)
    with open(path, 'wb') as out:
        out.write(b'BM' + struct.pack('<IHHI', offset + len(rows), 0, 0, offset))
        out.write(header + table + rows)

def in_arrow(x, y):
    """The stop arrow inside a 16x16 cell, its tip at the left."""
    return 5 <= y <= 10 and 3 <= x <= 12 and abs(y - 7.5) <= (x - 3) / 2 + 0.5

def mark(value, x, y):
    """Image of mask value 1..10 at (x, y) inside its 16x16 cell."""
    inside = 2 <= x <= 13 and 2 <= y <= 13
    if not inside:
        return WINDOW
    breakpoint, error, stop, run_error = (value & bit != 0 for bit in (1, 2, 4, 8))
    if stop and in_arrow(x, y):
        if breakpoint:
            return BLUE
        # Outlined in the text colour, so that it shows on a light window colour too.
        edge = not all(in_arrow(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        return BLACK if edge else ARROW
    if (error or run_error) and (x - 2 == y - 2 or x + y == 15):
        return RED if error else DARK
    if breakpoint and (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 20:
        return RED
    return WINDOW

def hand(x, y):
    if 4 <= y <= 10 and 14 <= x <= 17:
        return BLACK
    if 11 <= y <= 26 and 8 <= x <= 24:
        return BLACK if x in (8, 24) or y in (11, 26) else YELLOW
    return FACE

def error_button(x, y):
    image, x = divmod(x, 16)
    if x > 10 or y > 10:
        return FACE
    if image == 0:
        return DARK if (x - 5) ** 2 + (y - 5) ** 2 <= 9 else FACE
    colour = RED if image == 1 else DARK
    return colour if (x - 5) ** 2 + (y - 5) ** 2 <= 16 else FACE

def main(folder):
    write(folder + '/marks.bmp', 160, 16, lambda x, y: mark(x // 16 + 1, x % 16, y), MARK_PALETTE)
    write(folder + '/hand.bmp', 33, 31, hand)
    write(folder + '/errorbutton.bmp', 48, 11, error_button)

if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else '.')
