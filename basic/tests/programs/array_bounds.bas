' Option Base 1 moves every lower bound that is not written; an index outside the bounds
' stops the program with "Subscript out of range".
Option Base 1
Dim a(3) As Integer

Sub Main
    Dim b() As String
    ReDim b(2)
    Print Str(LBound(a)) & Str(UBound(a)) & Str(LBound(b))
    ' expect:  1 3 1
    a(3) = 7
    Print Str(a(3))
    ' expect:  7
    a(0) = 1
    Print "not reached"
End Sub
' error: 9 line 14
