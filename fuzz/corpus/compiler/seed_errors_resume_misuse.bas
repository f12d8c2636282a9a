' Resume with no error being handled is error 20; a handler that runs to the end of its
' procedure without Resume is error 19 "No Resume", which goes to the caller.
Sub FallsOff()
    On Error GoTo Handler
    Error 13
Handler:
    Print "handling"; Err
End Sub

Sub Main
    On Error Resume Next
    Resume
    Print Err
    Err = 0
    FallsOff
    Print Err; Error$
End Sub
' expect:  20 
' expect: handling 13 
' expect:  19 No Resume
