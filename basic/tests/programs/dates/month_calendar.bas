' A month calendar laid out with Weekday: the first row starts under the first day's
' weekday and every Saturday ends a row.
Sub Main
    Dim first As Variant, d As Integer, row As String, days As Integer
    first = DateSerial(2024, 2, 1)
    days = Day(DateSerial(2024, 3, 1) - 1)
    Print Format(first, "mmmm yyyy")
    Print " Su Mo Tu We Th Fr Sa"
    row = Space(3 * (Weekday(first) - 1))
    For d = 1 To days
        row = row & Right("  " & d, 3)
        If Weekday(first + d - 1) = 7 Then Print row: row = ""
    Next d
    If row <> "" Then Print row
End Sub
' expect: February 2024
' expect:  Su Mo Tu We Th Fr Sa
' expect:               1  2  3
' expect:   4  5  6  7  8  9 10
' expect:  11 12 13 14 15 16 17
' expect:  18 19 20 21 22 23 24
' expect:  25 26 27 28 29
