' A declared routine that faults does not take the host down: the call raises error 51,
' which the program handles like any other error (its text names the exception), and the
' next call works again.
Declare Function ReadAt Lib "elvane_declare_test" (ByVal address As Long) As Long
Declare Function AddIntegers Lib "elvane_declare_test" (ByVal a As Integer, ByVal b As Integer) As Integer

Function Guarded(address As Long) As String
    On Error GoTo Failed
    Guarded = "read" & Str(ReadAt(address))
    Exit Function
Failed:
    Guarded = "error" & Str(Err) & " " & Error
    Resume Done
Done:
End Function

Sub Main
    Print Guarded(0)
    ' expect: error 51 Internal error: the native routine stopped with exception 0xC0000005
    Print AddIntegers(2, 3)
    ' expect:  5 
    Print ReadAt(0)
    ' error: 51 line 22
End Sub
