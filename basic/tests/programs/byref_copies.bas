' By-reference parameters given a place of another type: a typed variable, element or
' field for a Variant parameter, a Variant one for a typed parameter and a fixed-length
' String for a String parameter pass a converted copy that is assigned back after the
' call (a fixed-length String cut or padded to its length); an element the called procedure removed is
' left alone; an expression or a value in parentheses passes a temporary.
Type Pair
    v As Variant
    i As Integer
    f As String * 3
End Type

Dim g() As Integer

Sub Twice(x)
    x = x * 2
End Sub

Sub Up(n As Integer)
    n = n + 1
End Sub

Sub Exclaim(s As String)
    s = s & "!"
End Sub

Sub Lead(s As String)
    s = "!" & s
End Sub

Sub Tag(x)
    x = "#" & x
End Sub

Sub Drop(x)
    ReDim g(0)
    x = 9
End Sub

Sub TwiceFirst(arr() As Integer)
    Twice arr(0)
End Sub

Sub Grow(k As Long)
    k = k + 100
End Sub

Sub Main
    Dim i As Integer, d As Double, t As String, v As Variant, w As Variant, k As Long
    Dim a(2), b() As Integer, ts(1) As String, p As Pair, q(2) As Pair, f As String * 4, fa(1) As String * 2
    i = 21: d = 1.25: t = "5"
    Twice i: Twice d: Twice t
    Print i; d; t
    ' expect:  42  2.5 10
    v = 5: w = "ab"
    Up v: Exclaim w
    Print v; VarType(v); w
    ' expect:  6  2 ab!
    ReDim b(3)
    a(1) = 5: b(2) = 21: ts(1) = "7": b(0) = 4
    Up a(1): Twice b(2): Twice ts(1): TwiceFirst b
    Print a(1); b(2); ts(1); b(0)
    ' expect:  6  42 14 8 
    p.v = 1: q(1).i = 4
    Up p.v: Twice q(1).i
    Print p.v; q(1).i
    ' expect:  2  8 
    ReDim g(3)
    g(0) = 1: g(1) = 2
    Drop g(1)
    Print UBound(g); g(0)
    ' expect:  0  0 
    f = "ab": fa(1) = "x": p.f = "abc": q(0).f = "z"
    Lead f: Lead fa(1): Lead p.f: Tag q(0).f
    Print f; "|"; fa(1); "|"; p.f; "|"; q(0).f; "|"
    ' expect: !ab |!x|!ab|#z |
    k = 1: i = 1
    Grow k: Grow i + 1: Grow (k)
    Print k; i
    ' expect:  101  1 
End Sub
