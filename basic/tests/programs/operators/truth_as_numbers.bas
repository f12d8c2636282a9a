' A comparison is the number -1 or 0, so users count with it, scale it and add it up.
Sub Main
    Dim i As Integer, over As Integer, x As Integer, sign As Integer
    For i = 1 To 10
        over = over - (i > 7)
    Next i
    Print over
    ' expect:  3 
    x = 5
    Print -(x > 3) * 10 + -(x > 8) * 100; (x > 3) + (x > 4) + (x > 5)
    ' expect:  10 -2 
    sign = (x > 0) - (x < 0)
    Print sign; Sgn(x); Abs(x = 5); (x = 5) * (x = 5)
    ' expect: -1  1  1  1 
End Sub
