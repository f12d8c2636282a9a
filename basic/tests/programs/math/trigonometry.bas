' Sin, Cos, Tan and Atn with pi taken from Atn: a table of sines by degrees and the
' angle of a slope, shown through Format so the last digits do not matter.
Sub Main
    Dim pi As Double, deg As Integer, s As String
    pi = 4 * Atn(1)
    Print pi
    ' expect:  3.14159265358979 
    For deg = 0 To 90 Step 30
        s = s & Format(Sin(deg * pi / 180), "0.0000") & " "
    Next deg
    Print s
    ' expect: 0.0000 0.5000 0.8660 1.0000 
    Print Format(Cos(pi / 3), "0.000000"); "|"; Format(Tan(pi / 4), "0.000"); "|"; Format(Atn(1) * 180 / pi, "0"); "|"; Cos(0); Sin(0)
    ' expect: 0.500000|1.000|45| 1  0 
    Print Format(Atn(3 / 4) * 180 / pi, "0.00")
    ' expect: 36.87
End Sub
