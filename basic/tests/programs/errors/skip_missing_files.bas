' A loop over file names where some files are missing: the handler notes the failure and
' Resume with a label goes on with the next name; Err is 0 again after the Resume.
Sub Main
    Dim names(1 To 3) As String, i As Integer, s As String, found As Integer
    names(1) = "here1.txt": names(2) = "gone.txt": names(3) = "here2.txt"
    Open "here1.txt" For Output As #1: Print #1, "a": Close #1
    Open "here2.txt" For Output As #1: Print #1, "b": Close #1
    On Error GoTo Missing
    For i = 1 To 3
        Open names(i) For Input As #1
        Line Input #1, s
        Close #1
        found = found + 1
        Print names(i) & ": " & s; Err
Skip:
    Next i
    Print found; "[" & Dir("gone.txt") & "]"
    Exit Sub
Missing:
    Print "missing " & names(i); Err
    Resume Skip
End Sub
' expect: here1.txt: a 0 
' expect: missing gone.txt 53 
' expect: here2.txt: b 0 
' expect:  2 []
