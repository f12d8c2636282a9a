#!/usr/bin/env python3
"""Writes the expectation tables of the Basic built-in tests from Python's own datetime,
decimal and printf-style formatting, independently of the engine's code:

  serial-build.txt    year month day hour minute second -> serial date
  serial-dissect.txt  serial -> year month day weekday dayofyear week hour minute second
  number-text.txt     digits value -> the engine's number text of the value's digits
  rounding.txt        value -> Integer and Long (halves to even) and Currency text

Serial dates count days from 1899-12-30; before day 0 the time is a negative fraction.
Run: python3 make_builtin_fixtures.py  (writes the files beside it), or
     python3 make_builtin_fixtures.py --check  to confirm the committed files are its output."""
import datetime
import decimal
import math
import os
import random
from fixture_files import write_or_check

EPOCH = datetime.date(1899, 12, 30).toordinal()


def serial(day, seconds):
    fraction = seconds / 86400
    return day - fraction if day < 0 and seconds else day + fraction


def weekday(d):                      # 1 Sunday .. 7 Saturday
    return d.isoweekday() % 7 + 1


def parts(day, seconds):
    d = datetime.date.fromordinal(day + EPOCH)
    doy = d.timetuple().tm_yday
    week = (doy - 1) // 7 + 1 + (1 if weekday(datetime.date(d.year, 1, 1)) > weekday(d) else 0)
    return (d.year, d.month, d.day, weekday(d), doy, week, seconds // 3600, seconds // 60 % 60, seconds % 60)


def serial_tables(rng):
    build, dissect = [], []
    days = [0, 1, 2, -1, -2, -693593 + 36525, 2958465]          # day 0, its neighbours, 100-01-01 region, 9999-12-31
    first = datetime.date(100, 1, 1).toordinal() - EPOCH
    last = datetime.date(9999, 12, 31).toordinal() - EPOCH
    days = [first, last, 0, 1, 2, -1, -2, 59, 60, 61]
    days += [rng.randint(first, last) for _ in range(400)]
    for day in days:
        seconds = rng.randint(0, 86399)
        d = datetime.date.fromordinal(day + EPOCH)
        t = (seconds // 3600, seconds // 60 % 60, seconds % 60)
        build.append("%d %d %d %d %d %d %r" % (d.year, d.month, d.day, *t, serial(day, seconds)))
        dissect.append("%r %s" % (serial(day, seconds), " ".join(map(str, parts(day, seconds)))))
    # Fractions that round up to the next midnight: the day carries, the hour is never 24.
    for day in (0, 1, -1, -2, 36525):
        value = day - 0.9999999 if day < 0 else day + 0.9999999
        nxt = day + 1 if day >= 0 else day + 1
        dissect.append("%r %s" % (value, " ".join(map(str, parts(nxt, 0)))))
    return build, dissect


def engine_number_text(value, n):
    """The engine's text of the n significant digits that printf's %.*e gives."""
    text = "%.*e" % (n - 1, value)
    mantissa, exponent = text.split("e")
    digits = mantissa.replace("-", "").replace(".", "").rstrip("0")
    if not digits:
        return "0"
    k, p = len(digits), int(exponent) + 1
    sign = "-" if value < 0 else ""
    width = max(k, p) if p >= 0 else k - p
    if width > n:
        rest = "." + digits[1:] if k > 1 else ""
        return "%s%s%sE%s%d" % (sign, digits[0], rest, "+" if p >= 0 else "-", p - 1 if p >= 0 else 1 - p)
    if p <= 0:
        return sign + "." + "0" * -p + digits
    whole = (digits + "0" * p)[:p]
    return sign + whole + ("." + digits[p:] if k > p else "")


def number_table(rng):
    rows = []
    values = [0.5, -1e20, 1e15, 1e14, 123456789012345678.0, 0.1, 1 / 3, 2 / 3, -0.000123, 1e-5, 100.0, 1.5,
              999999999999999.9, 0.0001, 1e-300, 1.7976931348623157e308]
    for _ in range(150):
        values.append(rng.uniform(-1, 1) * 10 ** rng.randint(-12, 20))
    for v in values:
        for n in (7, 15):
            rows.append("%d %r %s" % (n, v, engine_number_text(v, n)))
    return rows


def currency_text(scaled):
    """Currency text: no leading zero before the point, no trailing zeros after it."""
    if scaled == 0:
        return "0"
    amount = (decimal.Decimal(abs(scaled)) / 10000).normalize()
    whole, _, fraction = ("%f" % amount).partition(".")
    fraction = fraction.rstrip("0")
    text = ("" if whole == "0" and fraction else whole) + ("." + fraction if fraction else "")
    return ("-" if scaled < 0 else "") + text


def rounding_table(rng):
    rows = []
    even = decimal.ROUND_HALF_EVEN
    values = [0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 32767.5, -32768.5, 2.03125, -2.03125, 0.00005 * 0 + 1 / 32]
    for _ in range(200):
        values.append(rng.randint(-40000, 40000) + rng.randint(0, 32767) / 32768)   # exact in binary and x 10000
    for v in values:
        exact = decimal.Decimal(v)
        whole = int(exact.quantize(decimal.Decimal(1), rounding=even))
        scaled = int((exact * 10000).quantize(decimal.Decimal(1), rounding=even))
        integer = str(whole) if -32768 <= whole <= 32767 else "overflow"
        rows.append("%r %s %d %s" % (v, integer, whole, currency_text(scaled)))
    return rows


def tables():
    rng = random.Random(20261214)
    build, dissect = serial_tables(rng)
    return {
        "serial-build.txt": build,
        "serial-dissect.txt": dissect,
        "number-text.txt": number_table(rng),
        "rounding.txt": rounding_table(rng),
    }


if __name__ == "__main__":
    write_or_check(os.path.dirname(os.path.abspath(__file__)),
                   {name: ("\n".join(rows) + "\n").encode("ascii") for name, rows in tables().items()},
                   "make_builtin_fixtures.py")
