' An error in the middle of a Print statement, resumed with Resume Next: what the statement
' had gathered before the error is still shown, the rest of it is not, and the next
' statement prints on a line of its own.
Function F(n As Integer) As Integer
    If n = 2 Then Error 5
    F = n
End Function

Sub Main
    On Error Resume Next
    Print "a"; F(1); "b"; F(2); "c"
    Print "next"; Err
End Sub
' expect: a 1 b
' expect: next 5 
