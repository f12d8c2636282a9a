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
  texts.bas     Like (fnmatch), GetField and SetField (re.split), LSet and RSet (ljust and
                rjust), Null through the Variant forms, InStr and StrComp without case
  formats.bas   Format with every named format and user patterns of numbers, texts and
                dates (Python's format and strftime), and with no format
  financial.bas the financial functions against financial.txt, the results of the
                spreadsheet library (make_financial.cjs), within the direct check's tolerance
  random.bas    Randomize and Rnd against the minimal standard generator (seeds from the
                Single's bit pattern, struct), Rnd(0), negative seeds, the value never 1.0
  conversions.bas  CCur, CInt and CLng halves to even (decimal), Str and CSng digits
                (printf's %.*e), VarType, IsNumeric, IsDate and date text
  errors.bas    every error number of the built-ins, raised from Basic code and caught
                with its line (the numbers are the built-ins' own, listed in RAISING)
  system.bas    Environ, DoEvents, Beep, and Shell starting attrib.exe without a shell
  refused_shell.bas  Shell under a host refusing code 8: 70 "Security violation" (Error$)
  date_order_*.bas   date texts read in the order of the '$option: metacommand (day-month,
                year-day-month, and back to the settings' month-day with restore)

Every value is printed as Print writes it: a number with a leading blank (or its minus
sign) and a trailing blank, a String as it is.
Run: python3 make_builtin_programs.py  (writes the programs), or
     python3 make_builtin_programs.py --check  to confirm the committed programs are its output."""
import datetime
import decimal
import fnmatch
import math
import os
import re
import struct
from fixture_files import write_or_check
from make_builtin_fixtures import currency_text, engine_number_text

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

# ---------------------------------------------------------------------------------------
# Format, financial functions, random numbers, errors, the system built-ins, more text and
# conversion built-ins: the expectations come from Python's own formatting, datetime,
# fnmatch, decimal and struct, and from the spreadsheet library's table financial.txt.

def twelve(hour):
    return hour % 12 or 12


def week_of_year(day):
    """Weeks begin on Sunday and week 1 holds January 1: strftime's %U counts the days
    before the first Sunday as week 0."""
    sunday_first = datetime.date(day.year, 1, 1).isoweekday() == 7
    return int(day.strftime("%U")) + (0 if sunday_first else 1)


def short_date_of_settings(day):
    """The default short date pattern M/d/yy of the settings: yy gives four digits outside 1900-1999."""
    year = "%02d" % (day.year % 100) if 1900 <= day.year <= 1999 else "%d" % day.year
    return "%d/%d/%s" % (day.month, day.day, year)


def long_time(t):
    return "%d:%s %s" % (twelve(t.hour), t.strftime("%M:%S"), t.strftime("%p"))


def date_patterns(t):
    """Named and user date formats with their text, from datetime's own fields and strftime."""
    has_time = (t.hour, t.minute, t.second) != (0, 0, 0)
    default = short_date_of_settings(t) + (" " + long_time(t) if has_time else "")
    return [
        ("General Date", "%d/%d/%s %s" % (t.month, t.day, t.strftime("%y"), long_time(t))),
        ("Long Date", t.strftime("%A, %B %d, %Y")),
        ("Medium Date", t.strftime("%d-%b-%y")),
        ("Short Date", "%d/%d/%s" % (t.month, t.day, t.strftime("%y"))),
        ("Long Time", long_time(t)),
        ("Medium Time", t.strftime("%I:%M %p")),
        ("Short Time", t.strftime("%H:%M")),
        ("c", default),
        ("ddddd", short_date_of_settings(t)),
        ("dddddd", t.strftime("%A, %B %d, %Y")),
        ("yyyy-mm-dd hh:nn:ss", t.strftime("%Y-%m-%d %H:%M:%S")),
        ("dddd d mmmm yyyy", "%s %d %s %d" % (t.strftime("%A"), t.day, t.strftime("%B"), t.year)),
        ("ddd dd-mmm-yy", t.strftime("%a %d-%b-%y")),
        ("q y w ww", "%d %d %d %d" % ((t.month - 1) // 3 + 1, t.timetuple().tm_yday, t.isoweekday() % 7 + 1,
                                      week_of_year(t))),
        ("h:mm:s", "%d:%02d:%d" % (t.hour, t.minute, t.second)),
        ("h:m", "%d:%d" % (t.hour, t.month)),                     # m after an hour is still the month
        ("h:nn a/p", "%d:%02d %s" % (twelve(t.hour), t.minute, "a" if t.hour < 12 else "p")),
        ("hh:nn:ss ampm", t.strftime("%I:%M:%S %p")),
        ("hh:nn:ss am/pm", t.strftime("%I:%M:%S ") + t.strftime("%p").lower()),
    ]


def basic_text(value):
    """A Double literal of Basic source."""
    return repr(float(value)) if not float(value).is_integer() else "%d" % value


def formats():
    lines = [("Dim d As Variant", None)]
    numbers = [
        (1234.5, "#,##0.00", "{:,.2f}".format(1234.5)),
        (-1234.5, "#,##0.00", "{:,.2f}".format(-1234.5)),
        (1234567.891, "#,##0.0", "{:,.1f}".format(1234567.891)),
        (0.125, "0.00%", "%.2f%%" % (0.125 * 100)),
        (12345, "0.00E+00", "%.2E" % 12345),
        (0.000123, "0.00E+00", "%.2E" % 0.000123),
        (12345, "0.00E-00", ("%.2E" % 12345).replace("E+", "E")),
        (1234567, "#,##0,", "{:,}".format(round(1234567 / 1000))),
        (7, "000", "%03d" % 7),
        (3.14159, "0.000", "%.3f" % 3.14159),
        (1000000, "#,##0", "{:,}".format(1000000)),
        (-5, "0;(0)", "(%d)" % 5),
        (-5, "0", "%d" % -5),
        (0, "0;(0);nil", "nil"),
        (2.5, "0.0 \"kg\"", "%.1f kg" % 2.5),
        # Named number formats.
        (1234.5, "Currency", "${:,.2f}".format(1234.5)),
        (-1234.5, "currency", "(${:,.2f})".format(1234.5)),
        (3.14159, "Fixed", "%.2f" % 3.14159),
        (1234567.5, "Standard", "{:,.2f}".format(1234567.5)),
        (0.4567, "Percent", "%.2f%%" % (0.4567 * 100)),
        (12345.678, "Scientific", "%.2E" % 12345.678),
        (1234.5, "General Number", "%.15g" % 1234.5),
        (2, "Yes/No", "Yes"), (0, "Yes/No", "No"), (-1, "True/False", "True"), (0, "True/False", "False"),
        (7, "On/Off", "On"), (0, "On/Off", "Off"),
    ]
    for value, pattern, text in numbers:
        lines.append(("Print Format(%s, \"%s\")" % (basic_text(value), pattern.replace("\"", "\"\"")), text))
    texts = [("abc", ">@@@@@", "abc".upper().rjust(5)), ("abc", "!@@@@@", "abc".ljust(5)),
             ("abcdef", "@@@", "abcdef"), ("ABC", "<&&&&&", "abc"), ("5551234", "@@@-@@@@", "555-1234"),
             ("", "@;(none)", "(none)"), ("ab", "&&&&", "ab")]
    for value, pattern, text in texts:
        lines.append(("Print \"[\" & Format(\"%s\", \"%s\") & \"]\"" % (value, pattern), "[" + text + "]"))
    # With no format: numbers as Str writes them without the leading blank, texts as they are.
    for value in [1234.5, -0.5, 1e20]:
        lines.append(("Print Format(%r)" % value, engine_number_text(value, 15)))
    lines.append(("Print Format(\"as is\")", "as is"))
    moments = [datetime.datetime(1995, 1, 2, 14, 5, 9), datetime.datetime(2024, 2, 29, 0, 30, 0),
               datetime.datetime(1999, 12, 31, 23, 59, 59), datetime.datetime(2026, 7, 4, 9, 3, 7),
               datetime.datetime(1900, 3, 1, 12, 0, 0), datetime.datetime(2023, 1, 1, 0, 0, 0)]
    for t in moments:
        lines.append(("d = CVDate(DateSerial(%d, %d, %d) + TimeSerial(%d, %d, %d))" %
                      (t.year, t.month, t.day, t.hour, t.minute, t.second), None))
        for pattern, text in date_patterns(t):
            lines.append(("Print Format(d, \"%s\")" % pattern, text))
        lines.append(("Print Format(d)", dict(date_patterns(t))["c"]))      # no format is the format c
    lines.append(("Print Format(TimeSerial(6, 0, 0))", long_time(datetime.datetime(1899, 12, 30, 6, 0, 0))))
    return program(["Format with every named format and user patterns of numbers, texts and dates, in the",
                    "default settings, against Python's format, strftime and datetime.",
                    "Written by tests/data/make_builtin_programs.py."], lines)


def financial_rows():
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "financial.txt")) as f:
        return [line.split() for line in f if line.strip()]


def financial_tolerance(row):
    """As the direct check: 1e-7 relative, and for the interest and principal of late
    periods the rounding noise of terms near pv (1 + rate)^nper that both sides carry."""
    expected = float(row[-1])
    tolerance = 1e-7 * max(1.0, abs(expected))
    if row[0] in ("IPMT", "PPMT"):
        rate, nper, pv, fv = (float(row[i]) for i in (1, 3, 4, 5))
        tolerance += 4e-16 * (abs(pv) + abs(fv) + abs(expected) * nper) * (1 + abs(rate)) ** nper
    return tolerance


def financial():
    lines = [("Dim v() As Double", None)]
    rows = financial_rows()
    chosen = [r for i, r in enumerate(r for r in rows if r[0] not in ("NPV", "IRR")) if i % 6 == 0]
    chosen += [r for r in rows if r[0] in ("NPV", "IRR")]
    for row in chosen:
        name, args, expected = row[0], row[1:-1], row[-1]
        label = " ".join(row[:-1])
        if name in ("NPV", "IRR"):
            flows = (args[1] if name == "NPV" else args[0]).split(",")
            lines.append(("ReDim v(1 To %d)" % len(flows), None))
            lines.append((": ".join("v(%d) = %s" % (i + 1, x) for i, x in enumerate(flows)), None))
            call = "NPV(%s, v())" % args[0] if name == "NPV" else "IRR(v(), %s)" % args[1]
        else:
            call = "%s(%s)" % (name, ", ".join(args))
        lines.append(("Check \"%s\", %s, %s, %.3e" % (label, call, expected, financial_tolerance(row)), label + " ok"))
    lines.append(("Print FV(-1, 10, -100, 0, 0); FV(0, 10, -100, 0, 0); PMT(0, 10, 1000, 0, 0)",
                  number(0) + number(-(-100) * 10) + number((-1000 - 0) // 10)))
    source = program(["The financial built-ins from Basic code against the spreadsheet library's results in",
                      "financial.txt (written by make_financial.cjs), within the tolerance of the direct check.",
                      "Written by tests/data/make_builtin_programs.py."], lines)
    check = ["Sub Check(label As String, got As Double, expected As Double, tolerance As Double)",
             "    If Abs(got - expected) <= tolerance Then",
             "        Print label & \" ok\"",
             "    Else",
             "        Print label & Str(got) & Str(expected)",
             "    End If",
             "End Sub"]
    return source.replace("Sub Main", "\r\n".join(check) + "\r\nSub Main", 1)


def single(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def single_pattern(value):
    return struct.unpack("<i", struct.pack("<f", value))[0]


class MinimalStandard:
    """The Park-Miller generator (multiplier 16807, modulus 2^31 - 1) as Python's integers
    compute it; a value is the state in single precision over 2^31, never 1.0."""
    def __init__(self):
        self.state = 0
        self.last = 0.0

    def draw(self, seed=None):
        if seed is not None:
            self.state = seed
        self.state = (16807 * self.state) % 2147483647 or 16807
        value = single(self.state) / 2147483648
        self.last = value if value < 1 else struct.unpack("<f", struct.pack("<I", 0x3F7FFFFF))[0]
        return self.last


def single_text(value):
    """Str of a Single: seven digits, the exponent at least two digits, a blank before a positive value."""
    text = engine_number_text(value, 7)
    if "E" in text:
        mantissa, exponent = text.split("E")
        text = mantissa + "E" + exponent[0] + exponent[1:].rjust(2, "0")
    return text if value < 0 else " " + text


def random_numbers():
    g = MinimalStandard()
    lines = [("Dim i As Long, x As Single", None)]
    g.draw(single_pattern(5.0))
    lines.append(("Randomize 5", None))
    first = g.draw()
    lines.append(("Print Str(Rnd(0))", single_text(first)))              # the thread's first Rnd(0) draws
    lines.append(("Print Str(Rnd(0))", single_text(g.last)))             # then it repeats the last value
    for _ in range(3):
        lines.append(("Print Str(Rnd)", single_text(g.draw())))
    lines.append(("Print Str(Rnd(2))", single_text(g.draw())))
    for _ in range(9995):
        g.draw()
    lines += [("For i = 1 To 9995", None), ("    x = Rnd", None), ("Next i", None)]
    lines.append(("Print Str(Rnd)", single_text(g.draw())))
    seeded = g.draw(-3)
    lines.append(("Print Str(Rnd(-3)); Str(Rnd(-3))", single_text(seeded) + single_text(g.draw(-3))))
    lines.append(("Print Str(Rnd(1))", single_text(g.draw())))
    # The seed whose next state is 2^31 - 2, which single precision rounds up to 1.0.
    top = -pow(16807, -1, 2147483647)
    lines.append(("Print Str(Rnd(%d))" % top, single_text(g.draw(top))))
    g.draw(single_pattern(5.0))
    lines.append(("Randomize 5: Print Str(Rnd)", single_text(g.draw())))
    g.draw(single_pattern(1.5))
    lines.append(("Randomize 1.5: Print Str(Rnd)", single_text(g.draw())))
    lines.append(("x = Timer: Print CStr(x > 0)", "-1"))
    # Date$ and Time$ read the clock as month-day-year and hour:minute:second, zero-padded.
    date_text, time_text = datetime.date(2000, 1, 2).strftime("%m-%d-%Y"), datetime.time(3, 4, 5).strftime("%H:%M:%S")
    lines.append(("Print Len(Date$); Mid$(Date$, 3, 1); Mid$(Date$, 6, 1); Len(Time$); Mid$(Time$, 3, 1); Mid$(Time$, 6, 1)",
                  number(len(date_text)) + date_text[2] + date_text[5] + number(len(time_text)) + time_text[2] + time_text[5]))
    return program(["Randomize and Rnd against the minimal standard generator computed with Python's",
                    "integers (seeds are the bit pattern of the Single, from struct).",
                    "Written by tests/data/make_builtin_programs.py."], lines)


# Statements that must raise, with the error number the built-in's description gives.
RAISING = [
    ("x = Log(0)", 5), ("x = Sqr(-1)", 5), ("x = Exp(710)", 5),
    ("i = -32768: i = Abs(i)", 6), ("l = -2147483647 - 1: l = Abs(l)", 6),
    ("s = Hex(Null)", 94), ("s = Oct(Null)", 94), ("s = Str(Null)", 94), ("s = Str(Now)", 13),
    ("x = Val(\"&H123456789\")", 6), ("x = Val(\"&O7777777777777\")", 6), ("Err = -1", 5),
    ("n = LBound(a, 0)", 9), ("n = UBound(a, 3)", 9),
    ("x = 40000: i = CInt(x)", 6), ("s = \"abc\": i = CInt(s)", 13), ("s = \"no date\": v = CVDate(s)", 13),
    ("x = 1E+300: c = CCur(x)", 6),
    ("s = Left(\"abc\", -1)", 5), ("s = Right(\"abc\", -1)", 5), ("s = Mid(\"abc\", 0)", 5), ("s = Mid(\"abc\", 1, -1)", 5),
    ("s = \"abc\": Mid(s, 4) = \"x\"", 5), ("s = \"abc\": Mid(s, 1, 0) = \"x\"", 5), ("v = Null: Mid(v, 1) = \"x\"", 94),
    ("s = Chr(256)", 5), ("s = Chr(-1)", 5), ("n = Asc(\"\")", 5), ("s = Space(-1)", 5), ("s = String(-1, \"a\")", 5),
    ("s = String(2, \"\")", 5), ("v = StrComp(\"a\", \"b\", 2)", 5), ("v = InStr(0, \"abc\", \"b\", 0)", 5),
    ("s = GetField(\"a,b\", 0, \",\")", 5), ("s = GetField(\"a,b\", 1, \"\")", 5), ("s = SetField(\"a\", 0, \"x\", \",\")", 5),
    ("v = DateSerial(10000, 1, 1)", 5), ("v = DateSerial(-1, 1, 1)", 5), ("v = DateValue(\"nonsense\")", 5),
    ("v = TimeValue(\"25:00\")", 5), ("v = Year(\"abc\")", 13), ("v = Day(CCur(922337203685477))", 6),
    ("Date$ = \"01-02-1995\"", 70), ("Time$ = \"12\"", 70), ("Date = \"1/2/1995\"", 70), ("Time = \"10:30\"", 70),
    ("Date$ = \"1-2-1995\"", 5), ("Date$ = \"01.02.95\"", 5), ("Time$ = \"12.30\"", 5), ("Time = \"12\"", 13),
    ("x = Rnd(\"abc\")", 13), ("Randomize \"abc\"", 13),
    ("s = Format(1, Null)", 94), ("s = Format(1, \"0E0\")", 5), ("s = Format(1, \"0\"\"x\")", 5),
    ("s = Format(Now, \"tt\")", 5), ("s = Format(Empty, \"0.0\")", 5),
    ("x = PMT(0, 0, 1000, 0, 0)", 5), ("x = PMT(-1, 5, 100, 0, 1)", 6), ("x = IPMT(0.1, 0, 10, 1000, 0, 0)", 5),
    ("x = PPMT(0.1, 11, 10, 1000, 0, 0)", 5), ("x = RATE(0, -100, 1000, 0, 0, 0.1)", 5),
    ("x = RATE(10, -100, 0, 0, 0, 0.1)", 5), ("x = IRR(one(), 0.1)", 5), ("x = FV(1E+300, 1E+300, 1, 1, 0)", 5),
    ("s = Environ(\"\")", 5), ("s = Environ(-1)", 5), ("s = Environ(Null)", 5), ("n = Shell(3)", 5),
    ("n = Shell(\"kvvb_missing.exe\", 0)", 5), ("n = Shell(String(124, \"x\"))", 5), ("n = Shell(\"kvvb_missing.exe\")", 53),
    ("n = Shell(\"echo hello\")", 53), ("AppActivate \"\"", 5), ("AppActivate \"kvvb no such window title\"", 5),
]


def errors():
    """Each statement on a line of its own; the handler prints the error and the line."""
    head = ["' Every error number the built-ins raise, from Basic code: each statement raises and the",
            "' handler prints Err and Erl. Written by tests/data/make_builtin_programs.py.",
            "Sub Main",
            "    Dim x As Double, i As Integer, l As Long, s As String, v As Variant, c As Currency, n As Integer",
            "    Dim a(1 To 2, 1 To 3) As Integer, one(1 To 1) As Double",
            "    one(1) = -100",
            "    On Error GoTo Failed"]
    body, expects = [], []
    for statement, code in RAISING:
        body.append("    " + statement)
        expects.append("' expect: %d %d" % (code, len(head) + len(body)))
    tail = ["    Exit Sub", "Failed:", "    Print CStr(Err) + \" \" + CStr(Erl)", "    Resume Next", "End Sub"]
    return "\r\n".join(head + body + tail + expects) + "\r\n"


def system():
    lines = [("Dim n As Integer, k As Integer, path As String", None),
             ("Print CStr(Len(Environ(\"PATH\")) > 0); CStr(Environ(\"path\") = Environ(\"PATH\"))", "-1-1"),
             ("Print CStr(Environ(0) = Environ(1)); CStr(InStr(Environ(1), \"=\") > 1); \"[\" & Environ(32000) & \"]\"",
              "-1-1[]"),
             ("Print \"[\" & Environ(\"KVVB_NOT_SET_ANYWHERE\") & \"]\"", "[]"),
             ("Print DoEvents()", number(0)),
             ("Beep", None),
             # A real program started with its arguments, without a command interpreter.
             ("Open \"flag.txt\" For Output As #1: Close #1", None),
             ("n = Shell(Environ(\"windir\") & \"\\system32\\attrib.exe +r flag.txt\", 7)", None),
             ("Print CStr(n >= 32)", "-1"),
             ("Do While (GetAttr(\"flag.txt\") And 1) = 0 And k < 300", None),
             ("    n = DoEvents()", None), ("    k = k + 1", None),
             ("Loop", None),
             ("Print GetAttr(\"flag.txt\") And 1", number(1)),
             ("SetAttr \"flag.txt\", 0: Kill \"flag.txt\"", None)]
    return program(["Environ, DoEvents, Beep and Shell from Basic code: Shell starts attrib.exe directly,",
                    "which marks a file read-only while DoEvents waits for it.",
                    "Written by tests/data/make_builtin_programs.py."], lines)


def like(text, pattern):
    """Basic's Like for patterns of *, ? and character lists, as fnmatch reads them."""
    return -1 if fnmatch.fnmatchcase(text, pattern) else 0


def fields(text, separators):
    return re.split("[" + re.escape(separators) + "]", text)


def get_field(text, n, separators):
    parts = fields(text, separators)
    return parts[n - 1] if n <= len(parts) else ""


def set_field(text, n, replacement, separators):
    parts = fields(text, separators)
    parts += [""] * (n - len(parts))
    parts[n - 1] = replacement
    out, k = parts[0], 0
    for i, sep in enumerate(ch for ch in text if ch in separators):
        out += sep + parts[i + 1]
        k = i + 1
    for part in parts[k + 1:]:
        out += separators[0] + part
    return out


def refused_shell():
    """A host whose security callback refuses code 8: Shell raises 70 "Security violation"
    before anything starts; Error$ in the handler gives the text the error was raised with
    (Kill's 53 names its file), Error$(n) the plain text of n."""
    head = ["' Shell under a host that refuses starting programs (security code 8).",
            "' refuse: 8",
            "' Written by tests/data/make_builtin_programs.py.",
            "Sub Main",
            "    Dim n As Integer",
            "    On Error GoTo Failed",
            "    n = Shell(Environ(\"windir\") & \"\\system32\\attrib.exe\")",
            "    Kill \"kvvb_missing.txt\""]
    tail = ["    Print Error$(11) & \"|\" & Error(13)",
            "    Exit Sub",
            "Failed:",
            "    Print CStr(Err) & \" \" & CStr(Erl) & \" \" & Error$",
            "    Resume Next",
            "End Sub",
            "' expect: 70 %d Security violation" % (len(head) - 1),
            "' expect: 53 %d File 'kvvb_missing.txt' not found" % len(head),
            "' expect: Division by zero|Type mismatch"]
    return "\r\n".join(head + tail) + "\r\n"


def date_order(option, reading):
    """A program compiled after '$option: lines: date texts of three numbers are read in the
    order the last one names; reading gives (year, month, day) of each text."""
    lines = [("Dim v As Variant", None)]
    for text, (y, m, d) in reading:
        day = datetime.date(y, m, d)
        lines.append(("v = \"%s\": v = CVDate(v): Print Year(v); Month(v); Day(v)" % text,
                      number(day.year) + number(day.month) + number(day.day)))
    source = program(["Date texts read in the order of the date-order option (\"%s\")." % "\", \"".join(option),
                      "Written by tests/data/make_builtin_programs.py."], lines)
    return source.replace("Sub Main", "\r\n".join("'$option: " + o for o in option) + "\r\nSub Main", 1)


def texts():
    lines = [("Dim s As String, v As Variant, f As String * 5", None)]
    for text, pattern in [("abc", "a*"), ("abc", "a?c"), ("abc", "a?"), ("abc", "[a-c]bc"), ("xbc", "[!a-c]bc"),
                          ("ABC", "abc"), ("a*c", "a[*]c"), ("", "*")]:
        lines.append(("Print \"%s\" Like \"%s\"" % (text, pattern), number(like(text, pattern))))
    for text, n, separators in [("a,,c", 2, ","), ("a,,c", 3, ","), ("a,,c", 4, ","), ("x;y,z", 2, ",;"),
                                ("one two", 1, " ")]:
        lines.append(("Print \"[\" & GetField(\"%s\", %d, \"%s\") & \"]\"" % (text, n, separators),
                      "[" + get_field(text, n, separators) + "]"))
    for text, n, replacement, separators in [("a", 3, "x", ",;"), ("a,bb,c", 2, "X", ","), ("a;b", 1, "", ";"),
                                             ("", 2, "z", ",")]:
        lines.append(("Print \"[\" & SetField(\"%s\", %d, \"%s\", \"%s\") & \"]\"" % (text, n, replacement, separators),
                      "[" + set_field(text, n, replacement, separators) + "]"))
    for source in ["ab", "abcdefgh"]:
        lines.append(("s = \"12345\": LSet s = \"%s\": Print \"[\" & s & \"]\"" % source, "[" + source[:5].ljust(5) + "]"))
        lines.append(("s = \"12345\": RSet s = \"%s\": Print \"[\" & s & \"]\"" % source, "[" + source[:5].rjust(5) + "]"))
        lines.append(("v = \"12345\": RSet v = \"%s\": Print \"[\" & v & \"]\"" % source, "[" + source[:5].rjust(5) + "]"))
        lines.append(("LSet f = \"%s\": Print \"[\" & f & \"]\"" % source, "[" + source[:5].ljust(5) + "]"))
        lines.append(("RSet f = \"%s\": Print \"[\" & f & \"]\"" % source, "[" + source[:5].rjust(5) + "]"))
    lines.append(("f = \"abcde\": Mid(f, 2, 2) = \"XYZ\": Mid(f, 5) = \"QR\": Print f", "a" + "XY" + "d" + "Q"))
    lines += [
        ("Print InStr(1, \"aBc\", \"b\", 1); InStr(1, \"aBc\", \"b\", 0); InStr(3, \"abc\", \"\"); InStr(4, \"abc\", \"\")",
         number("abc".find("b") + 1) + number(0) + number(3) + number(0)),
        ("Print StrComp(\"a\", \"B\", 1); StrComp(\"a\", \"B\", 0); StrComp(\"ABC\", \"abc\", 1)",
         number(-1) + number((b"a" > b"B") - (b"a" < b"B")) + number(0)),
        ("v = Null: Print IsNull(Left(v, 1)); IsNull(Mid(v, 2)); IsNull(UCase(v)); IsNull(Trim(v)); IsNull(StrComp(v, \"a\"))",
         number(-1) * 5),
        ("v = Null: Print IsNull(InStr(v, \"a\")); IsNull(Len(v))", number(-1) * 2),
        ("v = 12345: Print Len(v); Left(v, 2)", number(len("12345")) + "12"),
        ("s = \"abc\": Mid(s, 2) = \"wxyz\": Print s", "a" + "wxyz"[:2]),
        ("v = 100: Mid(v, 2, 1) = \"5\": Print v", "150"),
        ("Print \"[\" & Trim(Chr(9) & \" x \") & \"]\"", "[" + (chr(9) + " x ").strip(" ") + "]"),
        ("Print String(3, \"xyz\") & String(2, 321)", "xxx" + chr(321 % 256) * 2),
        ("Print Asc(Chr(200)); Len(Space(0)); UCase(\"mixed Case 1\")", number(200) + number(0) + "MIXED CASE 1"),
    ]
    return program(["String built-ins beyond the basic ones: Like against fnmatch, GetField and SetField",
                    "against re.split, LSet and RSet against ljust and rjust, Null propagation of the Variant",
                    "forms, InStr and StrComp without case. Written by tests/data/make_builtin_programs.py."], lines)


def conversions():
    even = decimal.ROUND_HALF_EVEN
    lines = [("Dim v As Variant, c As Currency", None)]
    for value in [1.03125, 1.09375, -2.03125, 123456.78125]:      # halves of the fourth decimal, exact in binary
        scaled = int((decimal.Decimal(value) * 10000).quantize(decimal.Decimal(1), rounding=even))
        lines.append(("c = CCur(%r): Print CStr(c)" % value, currency_text(scaled)))
    for value in [2.5, 3.5, -2.5, 0.5]:
        lines.append(("Print CInt(%r); CLng(%r)" % (value, value), number(round(value)) * 2))
    for value in [0.1, 1 / 3, -1e-5, 123456789012.5, 1.5e300]:
        lines.append(("Print \"[\" & Str(%r) & \"]\"" % value,
                      "[" + ("" if value < 0 else " ") + engine_number_text(value, 15) + "]"))
        lines.append(("Print CStr(CDbl(\"%r\") = %r)" % (value, value), "-1"))
    for value in [0.1, 1 / 3, 3e8, -2.5e-7]:
        lines.append(("Print \"[\" & Str(CSng(%r)) & \"]\"" % value, "[" + single_text(single(value)) + "]"))
    types = [("Empty", 0), ("Null", 1), ("CInt(1)", 2), ("CLng(1)", 3), ("CSng(1)", 4), ("CDbl(1)", 5),
             ("CCur(1)", 6), ("CVDate(1)", 7), ("\"s\"", 8), ("CVar(2)", 2)]
    for expression, code in types:
        lines.append(("v = %s: Print VarType(v)" % expression, number(code)))
    for text in ["12", " -1.5e3 ", "1d2", "1,000", "abc", "&H10"]:     # d and D start an exponent too
        try:
            numeric = float(text.replace("d", "e")) is not None
        except ValueError:
            numeric = False
        lines.append(("Print IsNumeric(\"%s\")" % text, number(-1 if numeric else 0)))
    lines += [("v = Empty: Print IsNumeric(v); IsEmpty(v); IsNull(v)", number(-1) + number(-1) + number(0)),
              ("Print IsDate(\"1/2/95\"); IsDate(\"Jan 5, 1995\"); IsDate(\"13/13/95\"); IsDate(2.5)",
               number(-1) + number(-1) + number(0) + number(0)),
              ("v = \"1/2/95 10:30\": v = CVDate(v): Print Year(v); Month(v); Day(v); Hour(v); Minute(v)",
               "".join(number(x) for x in (1995, 1, 2, 10, 30))),
              ("v = DateValue(\"Jan 5, 1995 10:30\"): Print CLng(v); CDbl(TimeValue(\"1/2/95 18:00\"))",
               number((datetime.date(1995, 1, 5) - EPOCH).days) + " .75 ")]
    return program(["Conversions and type tests: CCur, CInt and CLng round halves to even (Python's decimal),",
                    "Str and CSng text has the digits printf gives, VarType, IsNumeric, IsDate and date text.",
                    "Written by tests/data/make_builtin_programs.py."], lines)


def programs():
    return {"dates.bas": dates(), "numbers.bas": numbers(), "strings.bas": strings(), "formats.bas": formats(),
            "financial.bas": financial(), "random.bas": random_numbers(), "errors.bas": errors(),
            "system.bas": system(), "texts.bas": texts(), "conversions.bas": conversions(),
            "refused_shell.bas": refused_shell(),
            "date_order_dy.bas": date_order(["dy"], [("1/2/95", (1995, 2, 1)), ("13/2/95", (1995, 2, 13))]),
            "date_order_yd.bas": date_order(["yd"], [("95/1/2", (1995, 2, 1)), ("1995-13-2", (1995, 2, 13))]),
            "date_order_restore.bas": date_order(["dy", "restore"], [("1/2/95", (1995, 1, 2)), ("12/13/95", (1995, 12, 13))])}


if __name__ == "__main__":
    write_or_check(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "programs", "builtins"),
                   {name: text.encode("ascii") for name, text in programs().items()}, "make_builtin_programs.py")
