' Arrays: fixed bounds with To, several dimensions, dynamic arrays grown with ReDim and
' ReDim Preserve, Erase, LBound and UBound, and arrays handed to procedures.
Dim squares(1 To 10) As Long
Dim names() As String

Function Total(values() As Long) As Long
    Dim i As Integer, sum As Long
    For i = LBound(values) To UBound(values)
        sum = sum + values(i)
    Next
    Total = sum
End Function

Sub Grow(list() As String, item As String)
    Dim n As Integer
    n = UBound(list) + 1
    ReDim Preserve list(n)
    list(n) = item
End Sub

Sub Main
    Dim i As Integer, j As Integer, s As String
    For i = 1 To 10
        squares(i) = i * i
    Next
    Print Str(Total(squares)) & Str(LBound(squares)) & Str(UBound(squares))
    ' expect:  385 1 10

    Dim grid(2, -1 To 1) As Integer
    For i = 0 To 2
        For j = -1 To 1
            grid(i, j) = i * 10 + j
        Next
    Next
    Print Str(grid(2, -1)) & Str(grid(1, 1)) & Str(UBound(grid, 2)) & Str(LBound(grid, 2))
    ' expect:  19 11 1-1

    ReDim names(0)
    names(0) = "ant"
    Grow names, "bee"
    Grow names, "cat"
    For i = 0 To UBound(names)
        s = s & names(i) & " "
    Next
    Print s & Str(UBound(names))
    ' expect: ant bee cat  2

    ReDim Preserve names(1)
    Print names(0) & names(1) & Str(UBound(names))
    ' expect: antbee 1
    ReDim names(3)
    Print "[" & names(0) & "]" & Str(UBound(names))
    ' expect: [] 3

    Dim d() As Double
    ReDim d(1 To 3, 1 To 2)
    d(3, 2) = 1.5
    d(1, 1) = d(3, 2) * 2
    Print Str(d(1, 1)) & Str(UBound(d, 1)) & Str(UBound(d, 2))
    ' expect:  3 3 2

    Dim v(3) As Variant
    v(0) = "text"
    v(1) = 42
    Print v(0) & Str(v(1))
    ' expect: text 42
    Erase v
    Print "[" & v(0) & "]"
    ' expect: []
    Erase squares
    Print Str(Total(squares))
    ' expect:  0
End Sub
