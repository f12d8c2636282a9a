' Handlers belong to their procedure: a callee's own handler takes its errors, an error
' raised while a handler runs goes up to the caller's handler, and a procedure without a
' handler passes its errors up.
Sub Quiet()
    On Error Resume Next
    Error 6
    Print "quiet goes on"; Err
End Sub

Sub Rethrow()
    On Error GoTo Inner
    Error 9
    Exit Sub
Inner:
    Print "inner got"; Err
    Error 11
End Sub

Sub Unguarded()
    Error 7
End Sub

Sub Main
    On Error GoTo Outer
    Quiet
    Print "after quiet"
    Rethrow
    Print "after rethrow"
    Unguarded
    Print "after unguarded"
    Exit Sub
Outer:
    Print "outer got"; Err; Erl
    Resume Next
End Sub
' expect: quiet goes on 6 
' expect: after quiet
' expect: inner got 9 
' expect: outer got 11  16 
' expect: after rethrow
' expect: outer got 7  20 
' expect: after unguarded
