' An error raised inside the only handler is not caught again: it stops the program with
' its own number and line.
Sub Main
    On Error GoTo Handler
    Error 5
    Exit Sub
Handler:
    Print "handler"; Err
    Error 6
    Print "not reached"
End Sub
' expect: handler 5 
' error: 6 line 9
