' Abs and Sgn on each numeric type, distances between values, and the one Integer whose
' absolute value does not fit (a Variant widens it instead).
Sub Main
    Print Abs(-5); Abs(5.5); Abs(-2.5); Abs(CCur(-3.25)); Sgn(-7); Sgn(0); Sgn(0.001); Abs(-32767)
    ' expect:  5  5.5  2.5  3.25 -1  0  1  32767 
    Dim a(1 To 5) As Integer, i As Integer, spread As Integer, up As Integer, down As Integer
    a(1) = 4: a(2) = -3: a(3) = 10: a(4) = 10: a(5) = -8
    For i = 1 To 4
        spread = spread + Abs(a(i + 1) - a(i))
        Select Case Sgn(a(i + 1) - a(i))
        Case 1: up = up + 1
        Case -1: down = down + 1
        End Select
    Next i
    Print spread; up; down
    ' expect:  38  1  2 
    Dim v As Variant
    v = CInt(-32768)
    Print Abs(v); VarType(Abs(v))
    ' expect:  32768  3 
    Dim n As Integer, r As Integer
    n = -32768
    On Error Resume Next
    r = Abs(n)
    Print "abs of -32768"; Err
    ' expect: abs of -32768 6 
End Sub
