' Reading past the last field of a file is error 62, for Input # and for Line Input #; a
' handler reports it with its line and resumes at a label.
Sub Main
    Dim a As Integer, b As Integer, s As String
    Open "nums.txt" For Output As #1
    Print #1, "10 20"
    Close #1
    Open "nums.txt" For Input As #1
    Input #1, a, b
    Print a + b; Eof(1)
    On Error GoTo Past
    Input #1, a
    Print "not here"
Past:
    Print Err; Erl
    Resume Done
Done:
    On Error GoTo 0
    Close #1
    Open "nums.txt" For Input As #1
    Line Input #1, s
    Print s
    Line Input #1, s
    Print "not reached"
End Sub
' expect:  30 -1 
' expect:  62  12 
' expect: 10 20
' error: 62 line 23
