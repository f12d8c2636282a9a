#!/usr/bin/env python3
"""Writes the Basic programs of tests/programs/builtins with the output each must print,
computed here by Python's own datetime, math and string operations, independently of the
engine's code:

  dates.bas     DateSerial and TimeSerial to serial numbers, and Year, Month, Day,
                Weekday, Hour, Minute and Second back, against datetime (serials count
                days from 1899-12-30; Weekday 1 is Sunday; years below 100 are 19xx)
  numbers.bas   CInt and CLng (halves to the even neighbour, Python's round), Fix and Int
                (math.trunc and math.floor), Abs, Sgn, Hex and Oct of Integers and Longs
                (two's complement in 16 or 32 bits), Val and CDbl of number text, and
                Sqr, Exp, Log and Atn to six decimals through Format (Python's %.6f)
  strings.bas   Len, Left, Right, Mid, InStr (with a start), LCase, UCase, LTrim, RTrim,
                Trim, Space, String, Asc, Chr and StrComp (binary), the Mid statement

Every value is printed as Print writes it: a number with a leading blank (or its minus
sign) and a trailing blank, a String as it is.
Run: python3 make_builtin_programs.py  (writes the programs), or
     python3 make_builtin_programs.py --check  to confirm the committed programs are its output."""
import datetime
import math
import os
from fixture_files import write_or_check

EPOCH = datetime.date(1899, 12, 30)


def number(v):
    """An integer as Print writes it."""
    return ("%d" % v if v < 0 else " %d" % v) + " "


def program(header, lines):
    """The source: header comments, Sub Main with the statements, the expect lines."""
    body = ["' " + line for line in header] + ["Sub Main"]
    expects = []
    for statement, output in lines:
        body.append("    " + statement)
        if output is not None:
            expects.append("' expect: " + output)
    return "\r\n".join(body + ["End Sub"] + expects) + "\r\n"


def dates():
    lines = [("Dim d As Variant, t As Variant", None)]
    days = [(100, 1, 1), (1899, 12, 30), (1900, 2, 28), (1900, 3, 1), (1969, 7, 20), (2000, 2, 29),
            (2024, 12, 31), (9999, 12, 31), (1752, 9, 14)]
    lines = []
    for y, m, d in days:
        date = datetime.date(y, m, d)
        serial = (date - EPOCH).days
        lines.append(("d = DateSerial(%d, %d, %d): Print CLng(d); Year(d); Month(d); Day(d); Weekday(d)" % (y, m, d),
                      number(serial) + number(y) + number(m) + number(d) + number(date.isoweekday() % 7 + 1)))
    # A year below 100 is a year of the 1900s.
    for y, m, d in [(5, 1, 1), (95, 6, 15), (0, 12, 31)]:
        date = datetime.date(1900 + y, m, d)
        lines.append(("d = DateSerial(%d, %d, %d): Print Year(d); CLng(d)" % (y, m, d),
                      number(date.year) + number((date - EPOCH).days)))
    for h, mi, s in [(0, 0, 0), (12, 30, 15), (23, 59, 59), (6, 5, 4)]:
        seconds = h * 3600 + mi * 60 + s
        lines.append(("t = TimeSerial(%d, %d, %d): Print CLng(t * 86400); Hour(t); Minute(t); Second(t)" % (h, mi, s),
                      number(seconds) + number(h) + number(mi) + number(s)))
    return program(["Date built-ins against serial numbers and date parts computed by Python's datetime.",
                    "Written by tests/data/make_builtin_programs.py."], lines)


def half_even(v):
    return int(round(v))


def hex_of(v, bits):
    return "%X" % (v & ((1 << bits) - 1))


def oct_of(v, bits):
    return "%o" % (v & ((1 << bits) - 1))


def numbers():
    lines = []
    for v in [2.5, 3.5, -2.5, -3.5, 0.5, 1.5, 32767.4, -32768.4]:
        lines.append(("Print CInt(%r); CLng(%r * 3)" % (v, v), number(half_even(v)) + number(half_even(v * 3))))
    for v in [2.7, -2.7, -2.5, 0.3, -0.3]:
        lines.append(("Print Fix(%r); Int(%r); Sgn(%r); Abs(CInt(Fix(%r)))" % (v, v, v, v),
                      number(math.trunc(v)) + number(math.floor(v)) + number((v > 0) - (v < 0)) +
                      number(abs(math.trunc(v)))))
    for v in [0, 255, -1, 32767, -32768]:
        lines.append(("i% = " + str(v) + ": Print Hex(i%) & \" \" & Oct(i%)", hex_of(v, 16) + " " + oct_of(v, 16)))
    for v in [65536, -65536, 2147483647, -2147483647 - 1]:
        lines.append(("l& = " + str(v) + ": Print Hex(l&) & \" \" & Oct(l&)", hex_of(v, 32) + " " + oct_of(v, 32)))
    for text, value in [("12", 12), ("  -7  ", -7), ("1.5E3", 1500), ("2.5D2", 250)]:
        lines.append(("Print CLng(Val(\"%s\")); CLng(CDbl(\"%s\"))" % (text, text), number(value) + number(value)))
    for name, function, argument in [("Sqr", math.sqrt, 2.0), ("Exp", math.exp, 1.5), ("Log", math.log, 10.0),
                                     ("Atn", math.atan, 1.0)]:
        lines.append(("Print Format(%s(%r), \"0.000000\")" % (name, argument), "%.6f" % function(argument)))
    return program(["Conversion and math built-ins against Python's round (halves to even), math and",
                    "two's-complement Hex and Oct. Written by tests/data/make_builtin_programs.py."], lines)


def strings():
    text = "Basic Strings"
    lines = [
        ("Dim s As String, p As String", None),
        ("s = \"%s\": Print Len(s)" % text, number(len(text))),
        ("Print Left(s, 5) & \"|\" & Right(s, 7) & \"|\" & Mid(s, 7, 3) & \"|\" & Mid(s, 7)",
         text[:5] + "|" + text[-7:] + "|" + text[6:9] + "|" + text[6:]),
        ("Print InStr(s, \"i\"); InStr(5, s, \"i\"); InStr(s, \"x\"); InStr(s, \"\")",
         number(text.find("i") + 1) + number(text.find("i", 4) + 1) + number(0) + number(1)),
        ("Print LCase(s) & \"|\" & UCase(s)", text.lower() + "|" + text.upper()),
        ("p = \"  pad  \": Print \"[\" & LTrim(p) & \"][\" & RTrim(p) & \"][\" & Trim(p) & \"]\"",
         "[" + "  pad  ".lstrip() + "][" + "  pad  ".rstrip() + "][" + "  pad  ".strip() + "]"),
        ("Print \"[\" & Space(3) & \"]\" & String(4, \"ab\") & String(2, 65)", "[" + " " * 3 + "]" + "a" * 4 + "A" * 2),
        ("Print Asc(\"a\"); Asc(s); Chr(72) & Chr(105)", number(ord("a")) + number(ord("B")) + "Hi"),
        ("Print StrComp(\"abc\", \"abd\", 0); StrComp(\"b\", \"a\", 0); StrComp(\"x\", \"x\", 0)",
         number(-1) + number(1) + number(0)),
    ]
    replaced = text[:6] + "XYZ" + text[9:]
    lines.append(("Mid(s, 7, 3) = \"XYZ\": Print s", replaced))
    cut = text[:6] + "Q" + text[7:]
    lines.append(("s = \"%s\": Mid(s, 7) = \"Q\": Print s" % text, cut))
    return program(["String built-ins against Python's string operations (positions counted from 1).",
                    "Written by tests/data/make_builtin_programs.py."], lines)


def programs():
    return {"dates.bas": dates(), "numbers.bas": numbers(), "strings.bas": strings()}


if __name__ == "__main__":
    write_or_check(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "programs", "builtins"),
                   {name: text.encode("ascii") for name, text in programs().items()}, "make_builtin_programs.py")
