' InStr and StrComp given numbers and Null: numbers are searched and compared as their
' text, and Null gives Null.
Sub Main
    Dim i As Integer, d As Double
    i = 10: d = 2.5
    Print InStr(1, 12345, "3"); InStr("a1b", 1); StrComp(1, "1"); InStr(i, "0"); StrComp(d, "2.5")
    ' expect:  3  2  0  2  0 
    Print IsNull(StrComp("a", Null)); IsNull(InStr(Null, "a")); IsNull(InStr("a", Null))
    ' expect: -1 -1 -1 
End Sub
