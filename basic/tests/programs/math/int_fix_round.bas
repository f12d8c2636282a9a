' Int rounds down, Fix cuts toward zero, on Doubles, Currency and texts; rounding to
' places is written with Int, and CInt rounds halves to even where Format rounds them up.
Sub Main
    Print Int(2.5); Int(-2.5); Fix(-2.5); Int(-0.1); Int(7); Int(CCur(-2.5)); Fix(CCur(-2.5)); Int("2.7"); Fix("-2.7")
    ' expect:  2 -3 -2 -1  7 -3 -2  2 -2 
    Dim x As Double
    x = 3.14159
    Print Int(x * 100 + 0.5) / 100; Int(x); Fix(-x); Int(1E+15 + 0.5)
    ' expect:  3.14  3 -3  1E+15 
    Dim i As Integer, s As String
    For i = 0 To 4
        x = i + 0.5
        s = s & Str(CInt(x)) & "/" & Format(x, "0") & " "
    Next i
    Print s
    ' expect:  0/1  2/2  2/3  4/4  4/5 
    Print VarType(Int(2.5)); VarType(Int(CSng(2.5))); VarType(Int(CCur(2.5))); VarType(Int(3))
    ' expect:  5  4  6  2 
End Sub
