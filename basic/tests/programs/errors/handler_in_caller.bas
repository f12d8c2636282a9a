' An error raised in a called procedure that has no handler goes to its caller's handler:
' Err and Erl describe it (Erl is the line inside the callee), and Resume Next goes on
' after the call in the caller.
Function Ratio(a As Integer, b As Integer) As Integer
    Ratio = a \ b
End Function

Sub Level2(n As Integer)
    Print "in level2"
    Error n
    Print "not reached"
End Sub

Sub Main
    Dim r As Integer
    On Error GoTo Handler
    r = Ratio(10, 0)
    Print "after ratio"; r
    Level2 1000
    Print "after level2"
    Exit Sub
Handler:
    Print Err; Erl
    Resume Next
End Sub
' expect:  11  5 
' expect: after ratio 0 
' expect: in level2
' expect:  1000  10 
' expect: after level2
