' Static locals keep their values from call to call, Dim locals start again at every
' call, and module-level variables are shared by every procedure.
Dim total As Integer

Function Counter() As Integer
    Static n As Integer
    Dim fresh As Integer
    n = n + 1
    fresh = fresh + 1
    total = total + fresh
    Counter = n * 10 + fresh
End Function

Sub Remember(text As String)
    Static seen As String
    seen = seen & text
    Print seen
End Sub

Function Running(x As Double) As Double
    Static sum As Double, count As Integer
    sum = sum + x
    count = count + 1
    Running = sum / count
End Function

Sub Main
    Print Counter(); Counter(); Counter()
    ' expect:  11  21  31 
    Print total
    ' expect:  3 
    Remember "a"
    Remember "b"
    ' expect: a
    ' expect: ab
    Print Running(2); Running(4); Running(9)
    ' expect:  2  3  5 
End Sub
