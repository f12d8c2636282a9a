' Option Base 1 makes 1 the lower bound of arrays declared without one, by Dim and by
' ReDim; a lower bound written out still counts.
Option Base 1

Sub Main
    Dim a(3) As Integer, b(0 To 2) As Integer, d() As String, t(2, 3)
    ReDim d(4)
    Print LBound(a); UBound(a); LBound(b); LBound(d); UBound(d); LBound(t, 2); UBound(t, 2)
    a(1) = 5
    a(3) = 6
    Print a(1) + a(3)
End Sub
' expect:  1  3  0  1  4  1  3 
' expect:  11 
