' Calls and returns inside one module: every call starts with its locals at zero, even
' where an earlier call left other values at the same place on the stack; arguments
' passed by reference change the caller's variables; an error inside a called procedure
' is handled by the caller, whose statement Resume Next then passes; recursion without
' end stops with error 28 and leaves the machine able to call again; procedures with
' String locals and with numbers only call each other in turn.
Function Counted(start As Long) As Long
    Dim n As Long, d As Double
    n = n + start
    d = d + 0.5
    Counted = n + d * 2
End Function

Function Dirty(k As Long) As Long
    Dim a As Long, b As Long, c As Long
    a = k: b = k * 2: c = k * 3
    Dirty = a + b + c
End Function

Sub Bump(n As Long, by As Long)
    n = n + by
End Sub

Function Ratio(a As Long, b As Long) As Long
    Ratio = a \ b
End Function

Function Endless(n As Long) As Long
    Endless = Endless(n + 1) + 1
End Function

Function Depth(n As Long) As Long
    If n = 0 Then Depth = 0 Else Depth = 1 + Depth(n - 1)
End Function

Function Shout(s As String) As String
    Dim inner As String
    inner = UCase(s)
    Shout = inner & Str(Depth(Len(s)))
End Function

Function Twice(s As String) As Long
    Twice = Len(Shout(s)) * 2
End Function

Sub Main
    Dim total As Long, i As Long, r As Long
    Print Str(Counted(5)) & Str(Dirty(7)) & Str(Counted(5)) & Str(Counted(0))
    ' expect:  6 42 6 1
    For i = 1 To 3
        Bump total, i
    Next
    Print Str(total)
    ' expect:  6
    On Error Resume Next
    r = 7
    r = Ratio(10, 0)
    Print Str(Err) & Str(r)
    ' expect:  11 7
    Err = 0
    r = Endless(0)
    Print Str(Err) & Str(r)
    ' expect:  28 7
    On Error GoTo 0
    Print Str(Depth(200)) & " " & Shout("ab") & Str(Twice("xyz"))
    ' expect:  200 AB 2 10
End Sub
