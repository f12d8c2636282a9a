' An empty file: Eof is true at once, Lof is 0 and Line Input on it is error 62; an empty
' line reads as an empty string and a line of blanks keeps its blanks.
Sub Main
    Dim s As String
    Open "empty.txt" For Output As #1
    Close #1
    Open "empty.txt" For Input As #1
    Print Eof(1); Lof(1)
    On Error Resume Next
    Line Input #1, s
    Print Err
    On Error GoTo 0
    Close #1
    Open "blank.txt" For Output As #1
    Print #1, ""
    Print #1, "   "
    Close #1
    Open "blank.txt" For Input As #1
    Line Input #1, s
    Print "[" & s & "]"
    Line Input #1, s
    Print "[" & s & "]"; Eof(1)
    Close #1
End Sub
' expect: -1  0 
' expect:  62 
' expect: []
' expect: [   ]-1 
