' A call whose callee has no room for its frame fails at the calling statement: the
' caller's handler takes error 28 and Resume Next goes on after the call, in the caller's
' own code. Wide's frame is larger than Down's, so it is always Wide that runs out first,
' called straight from the procedure whose handler takes the error.
Dim failures As Long

Function Wide(n As Long) As Long
    Dim pad As String * 4000
    Wide = n + Len(pad)
End Function

Function Down(n As Long) As Long
    On Error GoTo Failed
    Down = Wide(n)
    If failures = 0 Then Down = Down(n + 1)
    Exit Function
Failed:
    failures = failures + 1
    Print "error" & Str(Err) & " in Down"
    Resume Next
End Function

Sub Main
    Print Down(1)
    Print "failures:" & Str(failures)
End Sub
' expect: error 28 in Down
' expect:  0 
' expect: failures: 1
