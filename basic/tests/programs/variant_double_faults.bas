' Variant arithmetic of Doubles: a sum, difference or product past the largest Double is
' an Overflow; results near the limit, results too small for a Double (zero) and Variant
' arithmetic that starts in Integer and moves to Double give their values.
Function Tried(a As Variant, b As Variant, op As String) As String
    Dim r As Variant
    On Error Resume Next
    Select Case op
    Case "+": r = a + b
    Case "-": r = a - b
    Case "*": r = a * b
    End Select
    If Err Then Tried = "error" & Str(Err) Else Tried = CStr(r)
End Function

Sub Main
    Dim big As Variant, tiny As Variant, v As Variant
    big = 1.5E+308
    tiny = 1E-300
    Print Tried(big, big, "+"); " | "; Tried(-big, big, "-"); " | "; Tried(big, 10, "*"); " | "; Tried(big, -2, "*")
    ' expect: error 6 | error 6 | error 6 | error 6
    Print Tried(big, -1, "*"); " | "; Tried(big, 0.5, "*"); " | "; Tried(big, big, "-"); " | "; Tried(tiny, tiny, "*")
    ' expect: -1.5E+308 | 7.5E+307 | 0 | 0
    v = 3
    v = v + 0.5
    v = v * 4 - 1
    Print v; VarType(v)
    ' expect:  13  5 
End Sub
