#!/usr/bin/env python3
"""Writes the designer's 32x32 monochrome cursors: place.cur (placing a control on a light
form), placedark.cur (the same in white for a black form), placemenu.cur (placing a menu
bar), dropyes.cur (a drop the container takes) and dropno.cur (a drop it refuses)."""
import struct
import sys

SIZE = 32
CLEAR, BLACK, WHITE = 0, 1, 2


def cross(x, y, cx=10, cy=10, arm=9):
    return (x == cx and abs(y - cy) <= arm) or (y == cy and abs(x - cx) <= arm)


def place(x, y):
    """A thin cross whose centre places the corner, and a small control beside it."""
    box = 14 <= x <= 26 and 14 <= y <= 22
    edge = box and (x in (14, 26) or y in (14, 22))
    return BLACK if cross(x, y) or edge else WHITE if box else CLEAR


def place_dark(x, y):
    value = place(x, y)
    return WHITE if value == BLACK else BLACK if value == WHITE else CLEAR


def place_menu(x, y):
    """The cross and a menu bar with three item marks."""
    bar = 13 <= x <= 29 and 14 <= y <= 19
    edge = bar and (x in (13, 29) or y in (14, 19))
    item = bar and y == 17 and x in (15, 16, 17, 20, 21, 22, 25, 26)
    return BLACK if cross(x, y) or edge or item else WHITE if bar else CLEAR


def arrow(x, y):
    """A pointer with its tip at the top-left corner."""
    if y < 17 and 0 <= x <= y // 1 and x <= 11:
        inside = x < y and x < 11 and y < 16 and not (x == 0)
        return WHITE if inside and x < y - 1 else BLACK
    return CLEAR


def drop_yes(x, y):
    """The pointer and a box with a plus: the container takes the control."""
    box = 16 <= x <= 28 and 18 <= y <= 30
    edge = box and (x in (16, 28) or y in (18, 30))
    plus = box and ((x == 22 and 20 <= y <= 28) or (y == 24 and 18 <= x <= 26))
    if edge or plus:
        return BLACK
    if box:
        return WHITE
    return arrow(x, y)


def drop_no(x, y):
    """A ring with a bar across: the drop is refused."""
    cx, cy = 15.5, 15.5
    d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
    ring = 10 <= d <= 14
    bar = d < 11 and abs((x - cx) - (y - cy)) <= 2
    return BLACK if ring or bar else WHITE if d < 15 else CLEAR


def write(path, pixel, hotspot):
    xor_rows, and_rows = bytearray(), bytearray()
    for y in reversed(range(SIZE)):
        xor_row, and_row = bytearray(SIZE // 8), bytearray(SIZE // 8)
        for x in range(SIZE):
            value = pixel(x, y)
            bit = 0x80 >> (x % 8)
            if value == CLEAR:
                and_row[x // 8] |= bit
            elif value == WHITE:
                xor_row[x // 8] |= bit
        xor_rows += xor_row
        and_rows += and_row
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 1, 0, len(xor_rows) + len(and_rows), 0, 0, 2, 0)
    palette = struct.pack('<BBBBBBBB', 0, 0, 0, 0, 255, 255, 255, 0)
    image = header + palette + bytes(xor_rows) + bytes(and_rows)
    directory = struct.pack('<HHH', 0, 2, 1) + struct.pack('<BBBBHHII', SIZE, SIZE, 2, 0, hotspot[0], hotspot[1],
                                                           len(image), 6 + 16)
    with open(path, 'wb') as out:
        out.write(directory + image)


if __name__ == '__main__':
    folder = sys.argv[1] if len(sys.argv) > 1 else '.'
    write(folder + '/place.cur', place, (10, 10))
    write(folder + '/placedark.cur', place_dark, (10, 10))
    write(folder + '/placemenu.cur', place_menu, (10, 10))
    write(folder + '/dropyes.cur', drop_yes, (0, 0))
    write(folder + '/dropno.cur', drop_no, (15, 15))
