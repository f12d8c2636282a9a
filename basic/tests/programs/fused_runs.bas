' Loops and calls the machine runs as fused instructions behave as their plain
' instructions do: an element of a local array by a Long counter at and past both bounds
' (error 9, or 6 when the counter does not fit a subscript), Long arithmetic with a
' constant that overflows or divides by zero, compare-and-branch on each relation, an
' expression passed to a by-reference parameter (the callee changes its copy only),
' recursion until the stack runs out, a handler with Resume and Resume Next inside a
' small callee, and a last error nobody handles. Also: a Long local with another local
' (Integer or Long) added or multiplied, overflowing too; a by-reference parameter with a
' constant added, subtracted or compared, at the ends of the Long range, or so passed on;
' recursion whose statements start with a function's result place; elements of Integer,
' Double, String and two-dimensional arrays; Integer and Long counters past their range.
Dim deepest As Long

Function Element(k As Long) As String
    Dim a(-2 To 2) As Long, i As Long, total As Double
    On Error GoTo Refused
    For i = -2 To 2
        a(i) = i * 10
    Next
    For i = -2 To 2
        total = total + a(i)
    Next
    i = k
    Element = Str(a(i) + total)
    Exit Function
Refused:
    Element = " error" & Str(Err) & " line" & Str(Erl)
    Resume Done
Done:
End Function

Function Arithmetic(x As Long) As String
    Dim r As Long
    On Error GoTo Refused
    r = x - 1
    r = (r + 7) Mod 5
    Arithmetic = Str(r)
    r = x * 2
    Arithmetic = Arithmetic & Str(r)
    Exit Function
Refused:
    Arithmetic = Arithmetic & " error" & Str(Err) & " line" & Str(Erl)
    Resume Done
Done:
End Function

Function Relations(v As Long) As String
    Dim s As String
    If v < 3 Then s = s & "<"
    If v > 3 Then s = s & ">"
    If v <= 3 Then s = s & "l"
    If v >= 3 Then s = s & "g"
    If v = 3 Then s = s & "="
    If v <> 3 Then s = s & "#"
    Relations = s
End Function

Function Bump(n As Long) As Long
    n = n + 1
    Bump = n
End Function

Function Down(n As Long) As Long
    deepest = n
    Down = Down(n + 1) + 1
End Function

Function Quotient(a As Long, b As Long) As Long
    On Error GoTo Failed
    Quotient = a \ b
    Exit Function
Failed:
    Quotient = -Err
    Resume Next
End Function

Function Remainder(a As Long, b As Long) As Long
    Dim r As Long
    r = -1
    On Error Resume Next
    r = a Mod b
    Remainder = r
End Function

Function Mixed(x As Long) As String
    Dim w As Long, k As Integer, r As Long
    On Error GoTo Refused
    Mixed = Str(x - 1)
    Mixed = Mixed & Str(x + 1)
    w = x
    k = 3
    r = w + w
    Mixed = Mixed & Str(r)
    r = w * k
    Mixed = Mixed & Str(r)
    r = w + k
    Mixed = Mixed & Str(r)
    r = w * w
    Mixed = Mixed & Str(r)
    Exit Function
Refused:
    Mixed = Mixed & " error" & Str(Err) & " line" & Str(Erl)
    Resume Done
Done:
End Function

Function Compared(v As Long) As String
    Dim s As String
    If v < -2147483647 Then s = s & "<"
    If v > 2147483646 Then s = s & ">"
    If v <= 0 Then s = s & "l"
    If v >= 0 Then s = s & "g"
    If v = 0 Then s = s & "="
    If v <> 0 Then s = s & "#"
    Compared = s
End Function

Function Triangle(n As Long) As Long
    If n > 0 Then
        Triangle = Triangle(n - 1) + n
    Else
        Triangle = n
    End If
End Function

Function Widths(k As Long) As String
    Dim n(1 To 3) As Integer, d(1 To 3) As Double, s(1 To 3) As String, g(1 To 2, 1 To 2) As Long, i As Long
    On Error GoTo Refused
    For i = 1 To 3
        n(i) = i * 2
        d(i) = i / 4
        s(i) = Chr(64 + i)
    Next
    g(1, 2) = 12
    i = k
    Widths = Str(n(i)) & Str(d(i)) & " " & s(i) & Str(g(1, i))
    Exit Function
Refused:
    Widths = Widths & " error" & Str(Err) & " line" & Str(Erl)
    Resume Done
Done:
End Function

' A counter stepped past its type's range fails at its Next, each turn before it counted.
Function Stepped(wide As Integer) As String
    Dim i As Integer, l As Long, turns As Long
    On Error GoTo Refused
    If wide Then
        For l = 2147483645 To 2147483647
            turns = turns + 1
        Next
    Else
        For i = -32766 To -32768 Step -1
            turns = turns + 1
        Next
    End If
    Exit Function
Refused:
    Stepped = Str(turns) & " error" & Str(Err) & " line" & Str(Erl)
    Resume Done
Done:
End Function

' A by-reference parameter's difference or sum passed on to a by-reference parameter:
' the callee changes only its copy, and an overflow fails in the caller's statement, as
' does a sum of a result and the parameter stored into a local.
Function Passed(n As Long) As String
    Dim r As Long
    On Error GoTo Refused
    Passed = Str(Bump(n - 1)) & Str(n)
    Passed = Passed & Str(Bump(n + 1)) & Str(n)
    r = Bump(n - 1) + n
    Passed = Passed & Str(r)
    Exit Function
Refused:
    Passed = Passed & " error" & Str(Err) & " line" & Str(Erl)
    Resume Done
Done:
End Function

Sub Main
    Dim k As Long, row As String, x As Long
    For k = -3 To 3
        row = row & Element(k)
    Next
    Print row
    ' expect:  error 9 line 24-20-10 0 10 20 error 9 line 24
    Print Element(40000)
    ' expect:  error 6 line 24
    Print Arithmetic(10) & Arithmetic(2147483647) & Arithmetic(1073741824) & Arithmetic(-2147483647 - 1)
    ' expect:  1 20 error 6 line 36 0 error 6 line 38 error 6 line 35
    row = ""
    For k = 2 To 4
        row = row & " " & Relations(k)
    Next
    Print row
    ' expect:  <l# lg= >g#
    x = 5
    Print Str(Bump(x - 1)) & Str(x) & Str(Bump(x)) & Str(x)
    ' expect:  5 5 6 6
    On Error GoTo Deep
    x = Down(1)
    Print "not reached"
Deep:
    If deepest > 100 Then Print "error" & Str(Err) & " deep" Else Print "error" & Str(Err) & " shallow"
    ' expect: error 28 deep
    Resume Afterwards
Afterwards:
    On Error GoTo 0
    Print Str(Quotient(17, 5)) & Str(Quotient(1, 0)) & Str(Remainder(17, 5)) & Str(Remainder(1, 0))
    ' expect:  3-11 2-1
    Print Element(3)
    ' expect:  error 9 line 24
    Print Mixed(5) & Mixed(1073741824) & Mixed(-715827882) & Mixed(50000)
    ' expect:  4 6 10 15 8 25 1073741823 1073741825 error 6 line 92-715827883-715827881-1431655764-2147483646-715827879 error 6 line 98 49999 50001 100000 150000 50003 error 6 line 98
    Print Mixed(2147483647) & Mixed(-2147483647 - 1)
    ' expect:  2147483646 error 6 line 89 error 6 line 88
    row = ""
    For x = -1 To 1
        row = row & " " & Compared(x)
    Next
    Print row & " " & Compared(2147483647) & " " & Compared(-2147483647 - 1)
    ' expect:  l# lg= g# >g# <l#
    Print Str(Triangle(-3)) & Str(Triangle(0)) & Str(Triangle(1)) & Str(Triangle(10))
    ' expect: -3 0 1 55
    Print Widths(1) & "|" & Widths(2) & "|" & Widths(3)
    ' expect:  2 .25 A 0| 4 .5 B 12| error 9 line 136
    Print Stepped(0) & "|" & Stepped(1)
    ' expect:  3 error 6 line 155| 3 error 6 line 151
    Print Passed(5) & "|" & Passed(2147483647) & "|" & Passed(-2147483647 - 1) & "|" & Passed(1073741824)
    ' expect:  5 5 7 5 10| 2147483647 2147483647 error 6 line 171| error 6 line 170| 1073741824 1073741824 1073741826 1073741824 error 6 line 172
    Dim last(1 To 3) As Long
    For k = 1 To 4
        last(k) = k
    Next
End Sub
' error: 9 line 234
