' The type an operation gives, seen through VarType of a Variant that receives it:
' Integer / Integer divides in Single, mixed Integer and Long gives Long, Single meeting
' Long gives Double, Currency times Integer stays Currency; and what that means.
Sub Main
    Dim i As Integer, l As Long, f As Single, c As Currency, v As Variant
    i = 7: l = 2: f = 1.5: c = 2
    Dim s As String
    v = i / 2: s = s & Str(VarType(v))
    v = i + l: s = s & Str(VarType(v))
    v = f + l: s = s & Str(VarType(v))
    v = c * i: s = s & Str(VarType(v))
    v = i \ 2: s = s & Str(VarType(v))
    v = l \ 2: s = s & Str(VarType(v))
    v = i = l: s = s & Str(VarType(v))
    v = i & l: s = s & Str(VarType(v))
    Print s
    ' expect:  4 3 5 6 2 3 2 8
    Dim d As Double
    d = 1 / 3
    Print d
    ' expect:  .333333343267441 
    d = 1.0 / 3
    Print d
    ' expect:  .333333333333333 
    v = 32767
    v = v + 1
    Print v; VarType(v)
    ' expect:  32768  3 
    v = 2147483647
    v = v + 1
    Print v; VarType(v)
    ' expect:  2147483648  5 
End Sub
