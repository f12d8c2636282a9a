' A local record belongs to its call: each recursive call has its own, and a record
' parameter carries the result back to the caller.
Type Pair
    a As Long
    b As Long
End Type

Sub Fib(n As Integer, result As Pair)
    Dim prev As Pair
    If n = 1 Then
        result.a = 0
        result.b = 1
        Exit Sub
    End If
    Fib n - 1, prev
    result.a = prev.b
    result.b = prev.a + prev.b
End Sub

Sub Main
    Dim p As Pair
    Fib 10, p
    Print p.a; p.b
    Fib 1, p
    Print p.a; p.b
End Sub
' expect:  34  55 
' expect:  0  1 
