' A line longer than one read of the file comes back whole from Line Input, and the line
' after it as well.
Sub Main
    Dim s As String, t As String
    Open "long.txt" For Output As #1
    Print #1, String(300, "x") & "end"
    Print #1, "next"
    Close #1
    Open "long.txt" For Input As #1
    Line Input #1, s
    Line Input #1, t
    Print Len(s); Right(s, 4) & " " & t
    Close #1
End Sub
' expect:  303 xend next
