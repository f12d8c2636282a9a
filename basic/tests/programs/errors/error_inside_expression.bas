' An error inside a function called from an expression, resumed with Resume Next in the
' caller: the whole statement that used the function is skipped, so its target keeps its
' value.
Function Risky(n As Integer) As Integer
    If n < 0 Then Error 5
    Risky = n * 2
End Function

Sub Main
    Dim x As Integer
    On Error Resume Next
    x = Risky(3) + 1
    Print x; Err
    x = Risky(-1) + 100
    Print x; Err
    Err = 0
    x = Risky(4) + Risky(-2)
    Print x; Err
End Sub
' expect:  7  0 
' expect:  7  5 
' expect:  7  5 
