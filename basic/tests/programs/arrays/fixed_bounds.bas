' Fixed arrays: lower bound 0 by default, bounds written with To (negative ones too),
' LBound and UBound of each dimension, and elements that start as zero, "" or Empty.
Sub Main
    Dim a(5) As Integer, b(-2 To 2) As Long, c(1 To 3, 10 To 12) As String, v(2)
    Dim i As Integer, total As Long
    Print LBound(a); UBound(a); LBound(b); UBound(b)
    Print LBound(c, 1); UBound(c, 1); LBound(c, 2); UBound(c, 2); LBound(c); UBound(c)
    For i = -2 To 2
        b(i) = i * i
        total = total + b(i)
    Next i
    Print total; b(-2); a(5)
    c(2, 11) = "mid"
    Print "[" & c(1, 10) & "][" & c(2, 11) & "]"; IsEmpty(v(0))
End Sub
' expect:  0  5 -2  2 
' expect:  1  3  10  12  1  3 
' expect:  10  4  0 
' expect: [][mid]-1 
