' One file under two numbers: two readers may share it, a writer shares it with nothing
' (error 55); Append to a file that is not there makes it.
Sub Main
    Dim a As String, b As String
    On Error Resume Next
    Open "new.txt" For Append As #1
    Print #1, "line"
    Close #1
    Print Err; FileLen("new.txt")
    Open "new.txt" For Input As #1
    Open "new.txt" For Input As #2
    Line Input #1, a
    Line Input #2, b
    Print Err; a & "+" & b
    Open "new.txt" For Output As #3
    Print Err
    Close
    Err = 0
    Open "new.txt" For Output As #1
    Open "new.txt" For Append As #2
    Print Err
    Close
End Sub
' expect:  0  6 
' expect:  0 line+line
' expect:  55 
' expect:  55 
