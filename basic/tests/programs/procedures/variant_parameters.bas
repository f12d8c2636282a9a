' Parameters without a type are Variants: they take arguments of any type and keep it,
' and a value the callee gives back reaches a typed variable of the caller converted.
Function Kind(v) As Integer
    Kind = VarType(v)
End Function

Sub Twice(v)
    v = v * 2
End Sub

Sub Main
    Dim i As Integer, l As Long, d As Double, s As String, e As Variant
    i = 3
    l = 70000
    d = 1.5
    s = "4"
    Print Kind(i); Kind(l); Kind(d); Kind(s); Kind(e); Kind(2.5); Kind("x")
    Twice i
    Twice d
    Twice s
    Twice l
    Print i; d; s; l
End Sub
' expect:  2  3  5  8  0  5  8 
' expect:  6  3 8 140000 
