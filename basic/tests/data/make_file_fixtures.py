#!/usr/bin/env python3
"""Writes the expectations of the Basic file tests with Python's own csv, struct and
zipfile modules, independently of the engine's code:

  write-records.csv  the bytes Write # makes of the rows below; csv reads them back as
                     these values (strings quoted, numbers bare, CR LF line ends)
  put-binary.bin     Put of Integer, Long, Single, Double, Currency, a String (no length
                     prefix in Binary files) and Variants of Long, String, Double and Date
  put-random.bin     Put #1, 1 of a String and Put #1, 3 of a Long and an Integer with
                     record length 16: a String has its 16-bit length, the unused bytes of
                     a record keep what the file number's record buffer held before
  put-random-program.bin
                     the Basic program files/records.bas: Put #2, 1 of the String
                     "hello world" and Put #2, 3 of the Long 7 with Len = 16; record 2 was
                     never written (zeros), record 3 keeps the buffer's bytes behind the Long
  put-records-binary.bin, put-records-random.bin
                     the Basic program files/record_files.bas: records, nested records,
                     record elements and fixed arrays put member by member and element by
                     element, Strings inside them with their 16-bit length (Binary and Random)
  put-dynamic-binary.bin, put-dynamic-random.bin
                     the Basic program files/dynamic_array_files.bas: dynamic arrays and an
                     array parameter put element by element, the first index fastest; an
                     Integer grid(1 To 3, 0 To 1) also as record 2 of a Random file (Len = 12)
  print-zones.txt    Print # with zones, Spc, Tab and Width # (files/print_file.bas)
  dos-times.txt      year month day hour minute second -> MS-DOS date and time as zipfile
                     stores them in a local file header

Run: python3 make_file_fixtures.py  (writes the files beside it), or
     python3 make_file_fixtures.py --check  to confirm the committed files are its output."""
import csv
import io
import os
import struct
import zipfile
from fixture_files import write_or_check

WRITE_ROWS = [
    [1, "x", 2.5],
    [-32768, 2147483647, "a b", -1.25],
    ["", 1000000.5, "comma, inside"],
]

DOS_TIMES = [
    (1999, 12, 31, 23, 59, 58),
    (2000, 2, 29, 12, 0, 0),
    (2024, 7, 4, 6, 30, 14),
    (1980, 1, 1, 0, 0, 0),
]


def write_records():
    out = io.StringIO(newline="")
    csv.writer(out, quoting=csv.QUOTE_NONNUMERIC, lineterminator="\r\n").writerows(WRITE_ROWS)
    data = out.getvalue().encode("ascii")
    back = list(csv.reader(io.StringIO(data.decode("ascii"), newline=""), quoting=csv.QUOTE_NONNUMERIC))
    assert back == [[float(v) if isinstance(v, (int, float)) else v for v in row] for row in WRITE_ROWS]
    return data


def put_binary():
    return (struct.pack("<hifdq", -2, 100000, 1.5, -0.125, 123456) + b"abc"
            + struct.pack("<Hi", 3, 7) + struct.pack("<HH", 8, 2) + b"hi"
            + struct.pack("<Hd", 5, 2.5) + struct.pack("<Hd", 7, 36526.5))


def put_random():
    record1 = struct.pack("<H", 11) + b"hello world" + bytes(3)
    record3 = struct.pack("<ih", 7, 9) + record1[6:]   # the rest as the buffer held it
    return record1 + bytes(16) + record3


def put_random_program():
    record1 = struct.pack("<H", 11) + b"hello world" + bytes(3)
    record3 = struct.pack("<i", 7) + record1[4:]
    return record1 + bytes(16) + record3


def entry(ident, name, amount, day, code, note):
    """A record {Long, String, Double, {Integer, String * 3}, Variant} as Put writes it."""
    text = name.encode("ascii")
    variant = struct.pack("<Hi", 3, note) if note is not None else struct.pack("<H", 0)
    return (struct.pack("<iH", ident, len(text)) + text + struct.pack("<dh", amount, day) + code.encode("ascii")
            + variant)


def put_records_binary():
    e = entry(42, "Ada", 2.5, 7, "XYZ", -1)
    squares = struct.pack("<4h", 0, 1, 4, 9)
    names = struct.pack("<H", 3) + b"one" + struct.pack("<H", 5) + b"three"
    # list(2): Amount 0, an empty Stamp (fixed String of three NULs), an Empty Variant that Put
    # refuses is not written: the program's list(2).Note is set to a Long 0 first.
    element = entry(9, "nine", 0.0, 0, "\0\0\0", 0)
    return e + squares + names + element + struct.pack("<h", 7) + b"XYZ"


def put_records_random():
    record2 = entry(42, "Ada", 2.5, 7, "XYZ", -1)
    record1 = entry(43, "Bob", 2.5, 7, "XYZ", -1)
    pad = lambda r: r + bytes(40 - len(r))
    return pad(record1) + pad(record2)


def grid():
    return struct.pack("<6h", *[i * 10 + j for j in range(2) for i in range(1, 4)])


def put_dynamic_binary():
    words = b"".join(struct.pack("<H", len(w)) + w for w in (b"ab", b"cde"))
    longs = struct.pack("<2i", 70000, -1)
    pairs = struct.pack("<hH", 5, 1) + b"x" + struct.pack("<hH", -6, 2) + b"yz"
    return grid() + words + longs + pairs


def put_dynamic_random():
    return bytes(12) + grid()


def print_zones():
    lines = [
        " 5 " + "-5 ",                       # Print #1, 5; -5
        "a" + " " * 13 + "b",                # Print #1, "a", "b": the next zone is column 14
        "",                                  # Print #1,
        "x" + " " * 3 + "y",                 # Print #1, "x"; Spc(3); "y"
        "ab" + " " * 7 + "c",                # Print #1, "ab"; Tab(10); "c"
        "12345678",                          # Width #1, 10: Print #1, "12345678"; "abc"
        "abc",                               #   wraps before abc
    ]
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def dos_times():
    rows = []
    for t in DOS_TIMES:
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w") as z:
            z.writestr(zipfile.ZipInfo("x", date_time=t), b"")
        header = buffer.getvalue()
        time, date = struct.unpack_from("<HH", header, 10)
        rows.append(" ".join(str(v) for v in t) + " %d %d" % (date, time))
    return ("\n".join(rows) + "\n").encode("ascii")


def files():
    return {"write-records.csv": write_records(), "put-binary.bin": put_binary(),
            "put-random.bin": put_random(), "dos-times.txt": dos_times(),
            "put-random-program.bin": put_random_program(), "print-zones.txt": print_zones(),
            "put-records-binary.bin": put_records_binary(), "put-records-random.bin": put_records_random(),
            "put-dynamic-binary.bin": put_dynamic_binary(), "put-dynamic-random.bin": put_dynamic_random()}


if __name__ == "__main__":
    write_or_check(os.path.dirname(os.path.abspath(__file__)), files(), "make_file_fixtures.py")
