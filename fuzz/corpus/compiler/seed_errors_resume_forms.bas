' The ways back from a handler: Resume runs the failing statement again once the handler
' has mended its cause, Resume Next goes on after it, Resume label goes to the label (and
' Err is 0 again).
Sub Main
    Dim d As Integer, d2 As Integer, r As Integer, tries As Integer
    On Error GoTo Mend
    r = 100 \ d
    Print "r ="; r; "tries"; tries
    On Error GoTo Skip
    r = 7 \ d2
    Print "skipped"; r
    On Error GoTo Away
    Error 5
    Print "not here"
Away:
    Print "at away"; Err
    Resume Finish
Finish:
    Print "finished"; Err
    Exit Sub
Mend:
    tries = tries + 1
    d = 4
    Resume
Skip:
    Print "skip handler"; Err
    Resume Next
End Sub
' expect: r = 25 tries 1 
' expect: skip handler 11 
' expect: skipped 25 
' expect: at away 5 
' expect: finished 0 
