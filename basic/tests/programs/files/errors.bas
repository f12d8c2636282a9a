' The file errors, each caught by the handler with its number and line.
Sub Main
    Dim s As String
    On Error GoTo Failed
    Open "missing.txt" For Input As #1
    Print "[" + Dir("missing.txt") + "]"
    Open "a.txt" For Output As #1
    Open "a.txt" For Output As #2
    Open "a.txt" For Input As #3
    Input #1, s
    Get #1, , s
    Close #1
    Open "a.txt" For Input As #1
    Input #1, s
    Print #1, "x"
    Print Eof(7)
    Open "" For Input As #4
    Open "a.txt" For Binary As #300
    Seek #1, 0
    Lock #1, 0
    Close
    Exit Sub
Failed:
    Print CStr(Err) + " " + CStr(Erl)
    Resume Next
End Sub
' expect: 53 5
' expect: []
' expect: 55 8
' expect: 55 9
' expect: 62 10
' expect: 54 11
' expect: 62 14
' expect: 54 15
' expect: 52 16
' expect: 52 17
' expect: 52 18
' expect: 63 19
' expect: 63 20
