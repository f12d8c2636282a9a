' Operators on dates: adding and subtracting days keeps a Date, multiplying, dividing
' and integer division give numbers, and + with a text joins the date's text.
Sub Main
    Dim d As Variant
    d = #1/10/2000#
    Print VarType(d + 1); VarType(d - 1); VarType(d - d); VarType(d * 2); VarType(d / 2); VarType(d + CCur(1)); VarType(d \ 2)
    ' expect:  7  7  7  5  5  7  3 
    Print CLng(d); d * 2; d / 2; d \ 2; d Mod 7
    ' expect:  36535  73070  18267.5  18267  2 
    Print d + "1"; "|"; d & "!"; "|"; d - 9 = #1/1/2000#
    ' expect: 1/10/20001|1/10/2000!|-1 
End Sub
