' An output statement that an error leaves unfinished is ended when control reaches the
' handler: its text is flushed as it stands (a file gets no line end), the next Print
' starts anew. A Print inside a function called by a Print has a channel of its own.
Function Fails() As Integer
    Error 5
End Function

Function Prints() As Integer
    Print "inner";
    Prints = 1
End Function

Sub Main
    On Error Resume Next
    Print "before"; Fails(); "lost"
    Print "after"
    Open "out.txt" For Output As #1
    Print #1, "one"; Fails(); "two"
    Print #1, "three"
    Close #1
    Dim s As String
    Open "out.txt" For Input As #1
    Line Input #1, s
    Print s
    Print CStr(Eof(1))
    Close #1
    Kill "out.txt"
    Print CStr(Prints())
End Sub
' expect: before
' expect: after
' expect: onethree
' expect: -1
' expect: inner
' expect: 1
