' InStr and StrComp of numbers and Null: numbers are searched and compared as their
' text, Null gives Null; Strings keep their own forms' results.
Sub Main
    Dim i As Integer, d As Double, n As Long, s As String
    i = 30
    d = 2.5
    n = 12345
    s = "a1b"
    Print InStr(1, 12345, "3"); InStr(s, 1); InStr(i, "0"); InStr(n, 34); InStr(2, n, 5)
    ' expect:  3  2  2  3  5 
    Print StrComp(1, "1"); StrComp(d, "2.5"); StrComp(10, 9); StrComp("b", 1); StrComp(s, "A1B", 1)
    ' expect:  0  0 -1  1  0 
    Print IsNull(StrComp("a", Null)); IsNull(InStr(Null, "a")); IsNull(InStr(1, s, Null))
    ' expect: -1 -1 -1 
    Print VarType(InStr(1, 12345, "3")); VarType(StrComp(1, "1")); InStr(s, "b"); StrComp(s, "a1c")
    ' expect:  3  2  3 -1 
End Sub
