' Input # does not go by lines: when a statement asks for more fields than a line holds,
' the fields run on into the next line, and Line Input then takes the line after them.
Sub Main
    Dim a As Integer, b As Integer, c As Integer, s As String
    Open "runon.txt" For Output As #1
    Print #1, "1"
    Print #1, "2,3"
    Print #1, "last line"
    Close #1
    Open "runon.txt" For Input As #1
    Input #1, a, b, c
    Line Input #1, s
    Print a; b; c; s
    Close #1
End Sub
' expect:  1  2  3 last line
