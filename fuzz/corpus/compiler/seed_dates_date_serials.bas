' Dates built with DateSerial and taken apart with Year, Month, Day and Weekday: leap
' years, month ends, serial numbers and the day counts between dates.
Function IsLeap(y As Integer) As Integer
    IsLeap = (Day(DateSerial(y, 3, 1) - 1) = 29)
End Function

Function MonthEnd(y As Integer, m As Integer) As Variant
    If m = 12 Then
        MonthEnd = DateSerial(y, 12, 31)
    Else
        MonthEnd = DateSerial(y, m + 1, 1) - 1
    End If
End Function

Sub Main
    Print IsLeap(1900); IsLeap(2000); IsLeap(2023); IsLeap(2024); IsLeap(2100)
    ' expect:  0 -1  0 -1  0 
    Dim m As Integer, s As String
    For m = 1 To 12
        s = s & Str(Day(MonthEnd(2023, m)))
    Next m
    Print s
    ' expect:  31 28 31 30 31 30 31 31 30 31 30 31
    Print CLng(DateSerial(2024, 12, 25) - DateSerial(2024, 1, 1)); Weekday(DateSerial(1969, 7, 20)); Weekday(DateSerial(2000, 1, 1)); Weekday(DateSerial(2024, 3, 5))
    ' expect:  359  1  7  3 
    Dim d As Variant
    d = DateSerial(2024, 2, 29) + 1
    Print Year(d); Month(d); Day(d)
    ' expect:  2024  3  1 
    Print CLng(DateSerial(1899, 12, 30)); CLng(DateSerial(1900, 1, 1)); CLng(DateSerial(2000, 1, 1)); Year(DateSerial(95, 6, 15)); Year(DateSerial(5, 1, 1))
    ' expect:  0  2  36526  1995  1905 
    On Error Resume Next
    d = DateSerial(2024, 13, 1)
    Print "month 13"; Err
    ' expect: month 13 5 
    Err = 0
    d = DateSerial(2024, 2, 30)
    Print "february 30"; Err
    ' expect: february 30 5 
    Err = 0
    d = DateSerial(10000, 1, 1)
    Print "year 10000"; Err
    ' expect: year 10000 5 
End Sub
