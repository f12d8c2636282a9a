' One-character texts (Chr, Mid, Left, Right and the like) are shared read-only values:
' a procedure that changes its by-reference argument in place, whether with Mid, LSet or
' RSet, changes its own copy and never the text the next call of the built-in gives.
Sub Overwrite(x As String)
    Mid$(x, 1, 1) = "Q"
End Sub

Sub PadLeft(x As String)
    LSet x = "W"
End Sub

Sub PadRight(x As String)
    RSet x = "V"
End Sub

Sub Grow(x As String)
    x = x & "+"
End Sub

Sub Main
    Dim s As String, i As Integer, n As Long
    Overwrite Chr$(65)
    Overwrite Mid$("BCD", 1, 1)
    PadLeft Chr$(66)
    PadRight Left$("CX", 1)
    Grow Right$("ZD", 1)
    Overwrite "E"
    Print Chr$(65) & Mid$("BCD", 1, 1) & Chr$(66) & "C" & Chr$(68) & "E"
    ' expect: ABBCDE
    s = Chr$(70)
    Mid$(s, 1, 1) = "G"
    Print s & Chr$(70)
    ' expect: GF
    For i = 0 To 255
        s = Chr$(i)
        If Len(s) <> 1 Or Asc(s) <> i Then n = n + 1
        If Mid$(Chr$(i) & "x", 1, 1) <> s Then n = n + 1
    Next
    Print CStr(n)
    ' expect: 0
    Print CStr(Asc(Chr$(0) & "a")) & CStr(Len(Chr$(0))) & CStr(Chr$(0) = Chr$(0) & "") & CStr(Chr$(0) < Chr$(1))
    ' expect: 01-1-1
End Sub
