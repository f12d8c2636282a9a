' Singles hold about 7 digits: sums drift in the last place, large whole numbers lose
' their units, and Doubles of the same sums keep 15 digits.
Sub Main
    Dim f As Single, d As Double, i As Integer
    For i = 1 To 10
        f = f + 1 / i
        d = d + 1.0 / i
    Next i
    Print f; d
    ' expect:  2.928968  2.92896825396825 
    f = 16777216
    Print f + 1 = f; CSng(16777216) + CSng(1); d + 1 = d
    ' expect: -1  1.677722E+7  0 
    f = 123456.789
    Print f; CDbl(f); CStr(f)
    ' expect:  123456.8  123456.7890625 123456.8
    On Error Resume Next
    d = 1E+39
    f = d
    Print "too big for a Single"; Err
    ' expect: too big for a Single 6 
End Sub
