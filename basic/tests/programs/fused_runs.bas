' Loops and calls the machine runs as fused instructions behave as their plain
' instructions do: an element of a local array by a Long counter at and past both bounds
' (error 9, or 6 when the counter does not fit a subscript), Long arithmetic with a
' constant that overflows or divides by zero, compare-and-branch on each relation, an
' expression passed to a by-reference parameter (the callee changes its copy only),
' recursion until the stack runs out, a handler with Resume and Resume Next inside a
' small callee, and a last error nobody handles.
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

Sub Main
    Dim k As Long, row As String, x As Long
    For k = -3 To 3
        row = row & Element(k)
    Next
    Print row
    ' expect:  error 9 line 20-20-10 0 10 20 error 9 line 20
    Print Element(40000)
    ' expect:  error 6 line 20
    Print Arithmetic(10) & Arithmetic(2147483647) & Arithmetic(1073741824) & Arithmetic(-2147483647 - 1)
    ' expect:  1 20 error 6 line 32 0 error 6 line 34 error 6 line 31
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
    ' expect:  error 9 line 20
    Dim last(1 To 3) As Long
    For k = 1 To 4
        last(k) = k
    Next
End Sub
' error: 9 line 116
