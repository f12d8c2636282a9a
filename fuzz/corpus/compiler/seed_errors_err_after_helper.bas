' A handler that calls a procedure with an On Error statement of its own finds Err cleared
' when that procedure returns, so it keeps the number in a variable first; its Resume
' Next still works.
Sub Logger(text As String)
    On Error Resume Next
    Print "log: " & text
End Sub

Sub Main
    Dim saved As Integer
    On Error GoTo Handler
    Error 9
    Print "resumed"; saved
    Exit Sub
Handler:
    saved = Err
    Logger "failed"
    Print Err; saved
    Resume Next
End Sub
' expect: log: failed
' expect:  0  9 
' expect: resumed 9 
