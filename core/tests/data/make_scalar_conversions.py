#!/usr/bin/env python3
"""Writes scalar-conversions.txt, the expected result of converting each sample value of
every scalar type code into every other code, computed here independently of the C++
converter table: ctypes does the C wrap-around of whole numbers and the C rounding to
float, Python's own formatting gives "%d" and "%f", and the text readers below follow the
documented rules.

The rules: whole numbers keep the low bits the destination holds (no range check); reals
are cut toward zero to a 64-bit integer first, and a real that has no 64-bit integer
(NaN, an infinity, a value at or beyond 2^63 in size) gives 0; a text is read as an
integer (white space, sign, decimal digits; the value wraps modulo 2^32; no digits give
0) or as a decimal real literal (no digits give 0). Whole numbers print with "%d", reals
with "%f" of the double value.

Each line: source code, destination code, source cell, expected cell; a cell is its
little-endian bytes in hex, a text its characters in hex without the terminator, "-"
for the empty text.
Run: python3 make_scalar_conversions.py  (from anywhere) to write the fixture, or
     python3 make_scalar_conversions.py --check  to confirm the committed file is its output."""
import ctypes
import math
import os
import re
import struct
import sys

SHORT, USHORT, CHAR, UCHAR, WCHAR, BOOLEAN, LONG, ULONG, FLOAT, DOUBLE, BYTE, STRING = range(12)
SIXTEEN_BIT_GROUP = (SHORT, CHAR, UCHAR, WCHAR, BOOLEAN, BYTE)
WHOLE_CELLS = {USHORT: ctypes.c_uint16, LONG: ctypes.c_int32, ULONG: ctypes.c_uint32}
WHOLE_CELLS.update({code: ctypes.c_int16 for code in SIXTEEN_BIT_GROUP})
REAL_CELLS = {FLOAT: ctypes.c_float, DOUBLE: ctypes.c_double}

FLT_MAX = 3.4028234663852886e38
SAMPLES = {
    SHORT: [-32768, -129, -1, 0, 1, 200, 255, 32767],
    USHORT: [0, 1, 32767, 32768, 65535],
    LONG: [-2147483648, -70000, -32769, -1, 0, 65536, 70000, 16777217, 2147483647],
    ULONG: [0, 70000, 2147483647, 2147483648, 4294967295],
    FLOAT: [0.0, -0.0, 0.5, -0.5, 3.99, -3.99, 70000.75, 1e10, -3e9, 4294967296.0, 16777217.0, 0.1,
            2.0 ** 63, -(2.0 ** 63), 1e20, -1e20, math.nan, math.inf, -math.inf],
    DOUBLE: [0.0, 1.5, 3.99, -3.99, 70000.7, -70000.7, 4294967295.0, 4294967296.5, 1e10, -1e10,
             2.0 ** 63 - 1024, -(2.0 ** 63), -(2.0 ** 63) + 2048, 2.0 ** 63, 1.8e19, 1e300, -1e300,
             FLT_MAX, FLT_MAX * (1 + 2.0 ** -26), 5e-324, math.nan, math.inf, -math.inf],
    STRING: ["", "abc", " -42abc", "70000", "-1", "+12", " +7", "-", "\v\f\r\n 9", "4294967295",
             "4294967296", "4294967297", "99999999999999999999999", "-32769", "65536", "\t12.75e1xyz",
             "2e+", "1e999", "-1e999", "1e-400", "0x1p3", "inf", "nan", ".5", "5.", "3.99", "1.5"],
}
for code in SIXTEEN_BIT_GROUP:
    SAMPLES[code] = SAMPLES[SHORT]

WHITE_SPACE = "[ \t\n\v\f\r]*"
INTEGER = re.compile(WHITE_SPACE + r"([+-]?)([0-9]*)")
REAL = re.compile(WHITE_SPACE + r"([+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)")


def parse_integer(text):
    sign, digits = INTEGER.match(text).groups()
    value = int(digits) if digits else 0
    return (-value if sign == "-" else value) % 2 ** 32


def parse_real(text):
    found = REAL.match(text)
    return float(found.group(1)) if found else 0.0


def as_whole(code, value):
    if code == STRING:
        return parse_integer(value)
    if code in REAL_CELLS:
        if not math.isfinite(value):
            return 0
        cut = math.trunc(value)
        return cut if -2 ** 63 <= cut < 2 ** 63 else 0
    return value


def as_real(code, value):
    return parse_real(value) if code == STRING else float(value)


def as_text(code, value):
    if code == STRING:
        return value
    return "%f" % value if code in REAL_CELLS else "%d" % value


def cell_bytes(code, value):
    if code == STRING:
        return value.encode("latin-1")
    if code in REAL_CELLS:
        return bytes(REAL_CELLS[code](value))
    return bytes(WHOLE_CELLS[code](value))


def converted(source, value, destination):
    if destination == STRING:
        return cell_bytes(STRING, as_text(source, value))
    if destination in REAL_CELLS:
        return cell_bytes(destination, as_real(source, value))
    return cell_bytes(destination, as_whole(source, value))


def stored(code, value):
    """The sample as its cell holds it (a float sample rounded to float)."""
    return REAL_CELLS[code](value).value if code in REAL_CELLS else value


def hex_of(data):
    return data.hex() if data else "-"


def expected():
    lines = ["# source destination source-cell expected-cell (little-endian hex; texts without terminator)"]
    for source in range(12):
        for sample in SAMPLES[source]:
            value = stored(source, sample)
            for destination in range(12):
                lines.append("%d %d %s %s" % (source, destination, hex_of(cell_bytes(source, value)),
                                              hex_of(converted(source, value, destination))))
    return ("\n".join(lines) + "\n").encode("ascii")


if __name__ == "__main__":
    fixture = os.path.join(os.path.dirname(os.path.abspath(__file__)), "scalar-conversions.txt")
    if sys.argv[1:] == ["--check"]:
        with open(fixture, "rb") as f:
            sys.exit(0 if f.read() == expected() else "scalar-conversions.txt is not the output of make_scalar_conversions.py")
    with open(fixture, "wb") as out:
        out.write(expected())
