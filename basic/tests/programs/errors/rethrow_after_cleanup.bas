' A handler that cleans up and raises the same error again with Error Err: the caller's
' handler receives the original number.
Sub Inner()
    On Error GoTo Cleanup
    Open "work.txt" For Output As #1
    Error 76
    Exit Sub
Cleanup:
    Close #1
    Print "inner cleanup"; FreeFile
    Error Err
End Sub

Sub Main
    On Error GoTo Failed
    Inner
    Print "after inner"
    Exit Sub
Failed:
    Print "main got"; Err
    Resume Next
End Sub
' expect: inner cleanup 1 
' expect: main got 76 
' expect: after inner
