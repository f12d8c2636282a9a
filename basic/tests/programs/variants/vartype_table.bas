' VarType of the values a program meets, collected in a loop over a Variant array.
Sub Main
    Dim vals(1 To 12) As Variant, i As Integer, s As String, empty1 As Variant
    vals(1) = empty1
    vals(2) = Null
    vals(3) = 5
    vals(4) = 100000
    vals(5) = CSng(1.5)
    vals(6) = 1.5
    vals(7) = CCur(1.5)
    vals(8) = DateSerial(2020, 5, 17)
    vals(9) = "text"
    vals(10) = 7 > 2
    vals(11) = CVar("7")
    vals(12) = 3 > 2
    For i = 1 To 12
        s = s & Str(VarType(vals(i)))
    Next i
    Print s
    ' expect:  0 1 2 3 4 5 6 7 8 2 8 2
    Print VarType(CVDate(1)); VarType(CStr(1)); VarType(CInt("3")); VarType(CLng(3)); VarType(Now)
    ' expect:  7  8  2  3  7 
End Sub
