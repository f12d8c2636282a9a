#!/usr/bin/env python3
"""Writes error-log.txt, the expected error log for the cases below, independently of
the C++ writer: printf-style formatting of (message, source, code), one line each.
The log is written in text mode on Windows, so every line ends with CR LF.
Run: python3 make_error_log.py  (from this folder) to write it, or
     python3 make_error_log.py --check  to confirm the committed file is its output."""
import os
import sys

# Keep in step with the table in ErrorListTest.cpp.
CASES = [
    ("Invalid stream", "CompDesc", 5),                                    # 14 characters
    ("The component description could not be loaded", "Collection", -1),  # 45 characters
    ("M" * 40, "ABCDEFGHIJKLMNOPQRST", 0x7FFF),                          # both columns full
    ("", "A source longer than twenty", -32768),                         # empty message
    ("Percent %d and %s stay as written", "Error", 1234),
]


def line(message, source, code):
    return "%-40s%-20s0x%08lX\r\n" % (message, source, code & 0xFFFFFFFF)


def expected():
    return "".join(line(*case) for case in CASES).encode("ascii")


if __name__ == "__main__":
    fixture = os.path.join(os.path.dirname(os.path.abspath(__file__)), "error-log.txt")
    if sys.argv[1:] == ["--check"]:
        with open(fixture, "rb") as f:
            sys.exit(0 if f.read() == expected() else "error-log.txt is not the output of make_error_log.py")
    with open(fixture, "wb") as out:
        out.write(expected())
