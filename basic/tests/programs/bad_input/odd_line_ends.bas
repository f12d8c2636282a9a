' Line ends in text files are CR LF: a lone LF stays inside the line Line Input gives, and
' a Ctrl+Z ends the data it sees.
Sub Main
    Dim s As String
    Open "ends.txt" For Output As #1
    Print #1, "a" & Chr(10) & "b"
    Print #1, "x" & Chr(26) & "y"
    Close #1
    Open "ends.txt" For Input As #1
    Line Input #1, s
    Print Len(s); Asc(Mid(s, 2, 1))
    Line Input #1, s
    Print s; Len(s)
    Close #1
End Sub
' expect:  3  10 
' expect: x 1 
