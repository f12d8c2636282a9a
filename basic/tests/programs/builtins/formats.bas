' Format with every named format and user patterns of numbers, texts and dates, in the
' default settings, against Python's format, strftime and datetime.
' Written by tests/data/make_builtin_programs.py.
Sub Main
    Dim d As Variant
    Print Format(1234.5, "#,##0.00")
    Print Format(-1234.5, "#,##0.00")
    Print Format(1234567.891, "#,##0.0")
    Print Format(0.125, "0.00%")
    Print Format(12345, "0.00E+00")
    Print Format(0.000123, "0.00E+00")
    Print Format(12345, "0.00E-00")
    Print Format(1234567, "#,##0,")
    Print Format(7, "000")
    Print Format(3.14159, "0.000")
    Print Format(1000000, "#,##0")
    Print Format(-5, "0;(0)")
    Print Format(-5, "0")
    Print Format(0, "0;(0);nil")
    Print Format(2.5, "0.0 ""kg""")
    Print Format(1234.5, "Currency")
    Print Format(-1234.5, "currency")
    Print Format(3.14159, "Fixed")
    Print Format(1234567.5, "Standard")
    Print Format(0.4567, "Percent")
    Print Format(12345.678, "Scientific")
    Print Format(1234.5, "General Number")
    Print Format(2, "Yes/No")
    Print Format(0, "Yes/No")
    Print Format(-1, "True/False")
    Print Format(0, "True/False")
    Print Format(7, "On/Off")
    Print Format(0, "On/Off")
    Print "[" & Format("abc", ">@@@@@") & "]"
    Print "[" & Format("abc", "!@@@@@") & "]"
    Print "[" & Format("abcdef", "@@@") & "]"
    Print "[" & Format("ABC", "<&&&&&") & "]"
    Print "[" & Format("5551234", "@@@-@@@@") & "]"
    Print "[" & Format("", "@;(none)") & "]"
    Print "[" & Format("ab", "&&&&") & "]"
    Print Format(1234.5)
    Print Format(-0.5)
    Print Format(1e+20)
    Print Format("as is")
    d = CVDate(DateSerial(1995, 1, 2) + TimeSerial(14, 5, 9))
    Print Format(d, "General Date")
    Print Format(d, "Long Date")
    Print Format(d, "Medium Date")
    Print Format(d, "Short Date")
    Print Format(d, "Long Time")
    Print Format(d, "Medium Time")
    Print Format(d, "Short Time")
    Print Format(d, "c")
    Print Format(d, "ddddd")
    Print Format(d, "dddddd")
    Print Format(d, "yyyy-mm-dd hh:nn:ss")
    Print Format(d, "dddd d mmmm yyyy")
    Print Format(d, "ddd dd-mmm-yy")
    Print Format(d, "q y w ww")
    Print Format(d, "h:mm:s")
    Print Format(d, "h:m")
    Print Format(d, "h:nn a/p")
    Print Format(d, "hh:nn:ss ampm")
    Print Format(d, "hh:nn:ss am/pm")
    Print Format(d)
    d = CVDate(DateSerial(2024, 2, 29) + TimeSerial(0, 30, 0))
    Print Format(d, "General Date")
    Print Format(d, "Long Date")
    Print Format(d, "Medium Date")
    Print Format(d, "Short Date")
    Print Format(d, "Long Time")
    Print Format(d, "Medium Time")
    Print Format(d, "Short Time")
    Print Format(d, "c")
    Print Format(d, "ddddd")
    Print Format(d, "dddddd")
    Print Format(d, "yyyy-mm-dd hh:nn:ss")
    Print Format(d, "dddd d mmmm yyyy")
    Print Format(d, "ddd dd-mmm-yy")
    Print Format(d, "q y w ww")
    Print Format(d, "h:mm:s")
    Print Format(d, "h:m")
    Print Format(d, "h:nn a/p")
    Print Format(d, "hh:nn:ss ampm")
    Print Format(d, "hh:nn:ss am/pm")
    Print Format(d)
    d = CVDate(DateSerial(1999, 12, 31) + TimeSerial(23, 59, 59))
    Print Format(d, "General Date")
    Print Format(d, "Long Date")
    Print Format(d, "Medium Date")
    Print Format(d, "Short Date")
    Print Format(d, "Long Time")
    Print Format(d, "Medium Time")
    Print Format(d, "Short Time")
    Print Format(d, "c")
    Print Format(d, "ddddd")
    Print Format(d, "dddddd")
    Print Format(d, "yyyy-mm-dd hh:nn:ss")
    Print Format(d, "dddd d mmmm yyyy")
    Print Format(d, "ddd dd-mmm-yy")
    Print Format(d, "q y w ww")
    Print Format(d, "h:mm:s")
    Print Format(d, "h:m")
    Print Format(d, "h:nn a/p")
    Print Format(d, "hh:nn:ss ampm")
    Print Format(d, "hh:nn:ss am/pm")
    Print Format(d)
    d = CVDate(DateSerial(2026, 7, 4) + TimeSerial(9, 3, 7))
    Print Format(d, "General Date")
    Print Format(d, "Long Date")
    Print Format(d, "Medium Date")
    Print Format(d, "Short Date")
    Print Format(d, "Long Time")
    Print Format(d, "Medium Time")
    Print Format(d, "Short Time")
    Print Format(d, "c")
    Print Format(d, "ddddd")
    Print Format(d, "dddddd")
    Print Format(d, "yyyy-mm-dd hh:nn:ss")
    Print Format(d, "dddd d mmmm yyyy")
    Print Format(d, "ddd dd-mmm-yy")
    Print Format(d, "q y w ww")
    Print Format(d, "h:mm:s")
    Print Format(d, "h:m")
    Print Format(d, "h:nn a/p")
    Print Format(d, "hh:nn:ss ampm")
    Print Format(d, "hh:nn:ss am/pm")
    Print Format(d)
    d = CVDate(DateSerial(1900, 3, 1) + TimeSerial(12, 0, 0))
    Print Format(d, "General Date")
    Print Format(d, "Long Date")
    Print Format(d, "Medium Date")
    Print Format(d, "Short Date")
    Print Format(d, "Long Time")
    Print Format(d, "Medium Time")
    Print Format(d, "Short Time")
    Print Format(d, "c")
    Print Format(d, "ddddd")
    Print Format(d, "dddddd")
    Print Format(d, "yyyy-mm-dd hh:nn:ss")
    Print Format(d, "dddd d mmmm yyyy")
    Print Format(d, "ddd dd-mmm-yy")
    Print Format(d, "q y w ww")
    Print Format(d, "h:mm:s")
    Print Format(d, "h:m")
    Print Format(d, "h:nn a/p")
    Print Format(d, "hh:nn:ss ampm")
    Print Format(d, "hh:nn:ss am/pm")
    Print Format(d)
    d = CVDate(DateSerial(2023, 1, 1) + TimeSerial(0, 0, 0))
    Print Format(d, "General Date")
    Print Format(d, "Long Date")
    Print Format(d, "Medium Date")
    Print Format(d, "Short Date")
    Print Format(d, "Long Time")
    Print Format(d, "Medium Time")
    Print Format(d, "Short Time")
    Print Format(d, "c")
    Print Format(d, "ddddd")
    Print Format(d, "dddddd")
    Print Format(d, "yyyy-mm-dd hh:nn:ss")
    Print Format(d, "dddd d mmmm yyyy")
    Print Format(d, "ddd dd-mmm-yy")
    Print Format(d, "q y w ww")
    Print Format(d, "h:mm:s")
    Print Format(d, "h:m")
    Print Format(d, "h:nn a/p")
    Print Format(d, "hh:nn:ss ampm")
    Print Format(d, "hh:nn:ss am/pm")
    Print Format(d)
    Print Format(TimeSerial(6, 0, 0))
End Sub
' expect: 1,234.50
' expect: -1,234.50
' expect: 1,234,567.9
' expect: 12.50%
' expect: 1.23E+04
' expect: 1.23E-04
' expect: 1.23E04
' expect: 1,235
' expect: 007
' expect: 3.142
' expect: 1,000,000
' expect: (5)
' expect: -5
' expect: nil
' expect: 2.5 kg
' expect: $1,234.50
' expect: ($1,234.50)
' expect: 3.14
' expect: 1,234,567.50
' expect: 45.67%
' expect: 1.23E+04
' expect: 1234.5
' expect: Yes
' expect: No
' expect: True
' expect: False
' expect: On
' expect: Off
' expect: [  ABC]
' expect: [abc  ]
' expect: [abcdef]
' expect: [abc]
' expect: [555-1234]
' expect: [(none)]
' expect: [ab]
' expect: 1234.5
' expect: -.5
' expect: 1E+20
' expect: as is
' expect: 1/2/95 2:05:09 PM
' expect: Monday, January 02, 1995
' expect: 02-Jan-95
' expect: 1/2/95
' expect: 2:05:09 PM
' expect: 02:05 PM
' expect: 14:05
' expect: 1/2/95 2:05:09 PM
' expect: 1/2/95
' expect: Monday, January 02, 1995
' expect: 1995-01-02 14:05:09
' expect: Monday 2 January 1995
' expect: Mon 02-Jan-95
' expect: 1 2 2 1
' expect: 14:05:9
' expect: 14:1
' expect: 2:05 p
' expect: 02:05:09 PM
' expect: 02:05:09 pm
' expect: 1/2/95 2:05:09 PM
' expect: 2/29/24 12:30:00 AM
' expect: Thursday, February 29, 2024
' expect: 29-Feb-24
' expect: 2/29/24
' expect: 12:30:00 AM
' expect: 12:30 AM
' expect: 00:30
' expect: 2/29/2024 12:30:00 AM
' expect: 2/29/2024
' expect: Thursday, February 29, 2024
' expect: 2024-02-29 00:30:00
' expect: Thursday 29 February 2024
' expect: Thu 29-Feb-24
' expect: 1 60 5 9
' expect: 0:30:0
' expect: 0:2
' expect: 12:30 a
' expect: 12:30:00 AM
' expect: 12:30:00 am
' expect: 2/29/2024 12:30:00 AM
' expect: 12/31/99 11:59:59 PM
' expect: Friday, December 31, 1999
' expect: 31-Dec-99
' expect: 12/31/99
' expect: 11:59:59 PM
' expect: 11:59 PM
' expect: 23:59
' expect: 12/31/99 11:59:59 PM
' expect: 12/31/99
' expect: Friday, December 31, 1999
' expect: 1999-12-31 23:59:59
' expect: Friday 31 December 1999
' expect: Fri 31-Dec-99
' expect: 4 365 6 53
' expect: 23:59:59
' expect: 23:12
' expect: 11:59 p
' expect: 11:59:59 PM
' expect: 11:59:59 pm
' expect: 12/31/99 11:59:59 PM
' expect: 7/4/26 9:03:07 AM
' expect: Saturday, July 04, 2026
' expect: 04-Jul-26
' expect: 7/4/26
' expect: 9:03:07 AM
' expect: 09:03 AM
' expect: 09:03
' expect: 7/4/2026 9:03:07 AM
' expect: 7/4/2026
' expect: Saturday, July 04, 2026
' expect: 2026-07-04 09:03:07
' expect: Saturday 4 July 2026
' expect: Sat 04-Jul-26
' expect: 3 185 7 27
' expect: 9:03:7
' expect: 9:7
' expect: 9:03 a
' expect: 09:03:07 AM
' expect: 09:03:07 am
' expect: 7/4/2026 9:03:07 AM
' expect: 3/1/00 12:00:00 PM
' expect: Thursday, March 01, 1900
' expect: 01-Mar-00
' expect: 3/1/00
' expect: 12:00:00 PM
' expect: 12:00 PM
' expect: 12:00
' expect: 3/1/00 12:00:00 PM
' expect: 3/1/00
' expect: Thursday, March 01, 1900
' expect: 1900-03-01 12:00:00
' expect: Thursday 1 March 1900
' expect: Thu 01-Mar-00
' expect: 1 60 5 9
' expect: 12:00:0
' expect: 12:3
' expect: 12:00 p
' expect: 12:00:00 PM
' expect: 12:00:00 pm
' expect: 3/1/00 12:00:00 PM
' expect: 1/1/23 12:00:00 AM
' expect: Sunday, January 01, 2023
' expect: 01-Jan-23
' expect: 1/1/23
' expect: 12:00:00 AM
' expect: 12:00 AM
' expect: 00:00
' expect: 1/1/2023
' expect: 1/1/2023
' expect: Sunday, January 01, 2023
' expect: 2023-01-01 00:00:00
' expect: Sunday 1 January 2023
' expect: Sun 01-Jan-23
' expect: 1 1 1 1
' expect: 0:00:0
' expect: 0:1
' expect: 12:00 a
' expect: 12:00:00 AM
' expect: 12:00:00 am
' expect: 1/1/2023
' expect: 6:00:00 AM
