' Everyday date arithmetic: adding months with the day held to the month's end, ages,
' days until a date, the next Monday, and dropping the time with Int.
Function DaysIn(y As Integer, m As Integer) As Integer
    If m = 12 Then DaysIn = 31 Else DaysIn = Day(DateSerial(y, m + 1, 1) - 1)
End Function

Function AddMonths(d As Variant, n As Integer) As Variant
    Dim y As Integer, m As Integer, dd As Integer
    m = Month(d) - 1 + n
    y = Year(d) + m \ 12
    m = m Mod 12 + 1
    dd = Day(d)
    If dd > DaysIn(y, m) Then dd = DaysIn(y, m)
    AddMonths = DateSerial(y, m, dd)
End Function

Function Age(born As Variant, today As Variant) As Integer
    Dim a As Integer
    a = Year(today) - Year(born)
    If Month(today) < Month(born) Or (Month(today) = Month(born) And Day(today) < Day(born)) Then a = a - 1
    Age = a
End Function

Sub Main
    Print AddMonths(#1/31/2024#, 1); "|"; AddMonths(#11/30/2023#, 3); "|"; AddMonths(#12/15/2024#, 1); "|"; AddMonths(#5/31/2023#, 12)
    ' expect: 2/29/2024|2/29/2024|1/15/2025|5/31/2024
    Print Age(#7/20/1969#, #7/19/2024#); Age(#7/20/1969#, #7/20/2024#); Age(#2/29/2000#, #2/28/2001#)
    ' expect:  54  55  0 
    Dim d As Variant, nextMonday As Variant
    d = #3/5/2024#
    Print CLng(#12/25/2024# - d); " days to go"
    ' expect:  295  days to go
    nextMonday = d + (9 - Weekday(d)) Mod 7
    Print nextMonday; Weekday(nextMonday)
    ' expect: 3/11/2024 2 
    d = d + 0.75
    Print d; "|"; Int(d); "|"; Hour(d); "|"; Fix(d) = #3/5/2024#
    ' expect: 3/5/2024 6:00:00 PM|3/5/2024| 18 |-1 
End Sub
