' Dates a program works out: the last day of a month, leap years, weekdays and differences
' in days, shown with Format patterns and named formats; a day past the month's end is an
' error, not a later date.
Function MonthEnd(y As Integer, m As Integer) As Variant
    If m = 12 Then
        MonthEnd = DateSerial(y + 1, 1, 1) - 1
    Else
        MonthEnd = DateSerial(y, m + 1, 1) - 1
    End If
End Function

Function IsLeap(y As Integer) As Integer
    IsLeap = Day(MonthEnd(y, 2)) = 29
End Function

Sub Main
    Dim d As Variant, y As Integer, due As Variant, years As String
    Print Format(MonthEnd(2024, 2), "yyyy-mm-dd"); " "; Format(MonthEnd(2023, 12), "yyyy-mm-dd"); " "; Format(MonthEnd(2023, 4), "d mmm")
    ' expect: 2024-02-29 2023-12-31 30 Apr
    For y = 1900 To 2000 Step 100
        years = years & Str(y) & Str(IsLeap(y))
    Next y
    Print years; IsLeap(2024)
    ' expect:  1900 0 2000-1-1 
    d = DateSerial(2024, 3, 5)
    due = d + 30
    Print Format(due, "dddd d mmmm"); Weekday(d); CDbl(due - d); Month(due); Day(due); VarType(due - d)
    ' expect: Thursday 4 April 3  30  4  4  7 
    Print Format(due, "Medium Date"); "|"; Format(due, "Long Date"); "|"; Format(due + 0.75, "General Date")
    ' expect: 04-Apr-24|Thursday, April 04, 2024|4/4/24 6:00:00 PM
    Print Format(d, "q"); "|"; Format(DateSerial(2024, 12, 31), "y"); "|"; Year(DateValue("1999-12-31") + 1); "|"; Format(DateSerial(2024, 1, 1), "ddd")
    ' expect: 1|366| 2000 |Mon
    On Error Resume Next
    d = DateSerial(2023, 2, 29)
    Print Err; Format(d, "yyyy-mm-dd")
    ' expect:  5 2024-03-05
End Sub
