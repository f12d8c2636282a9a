' Format of numbers and dates, and the date built-ins on fixed dates.
Sub Main
    Dim d As Variant
    Print Format(1234.5, "#,##0.00")
    ' expect: 1,234.50
    Print Format(0.25, "0%")
    ' expect: 25%
    Print Format(7, "000")
    ' expect: 007
    d = DateSerial(2024, 2, 29)
    Print Str(Year(d)) & Str(Month(d)) & Str(Day(d)) & Str(Weekday(d))
    ' expect:  2024 2 29 5
    Print Format(d + 1, "yyyy-mm-dd")
    ' expect: 2024-03-01
    Print Format(TimeSerial(13, 5, 9), "hh:nn:ss")
    ' expect: 13:05:09
    Print Str(Hour(TimeSerial(13, 5, 9))) & Str(Minute(TimeSerial(13, 5, 9)))
    ' expect:  13 5
End Sub
