' Function calls inside expressions: nested as arguments, as an array index, and as the
' end of a For loop, which is worked out once before the loop starts.
Dim calls As Integer

Function Twice(n As Integer) As Integer
    Twice = n * 2
End Function

Function Limit() As Integer
    calls = calls + 1
    Limit = 3
End Function

Sub Main
    Dim a(10) As Integer, i As Integer, s As Long
    Print Twice(Twice(Twice(1))); Twice(3) + Twice(4) * 2
    a(Twice(2)) = 44
    Print a(4); a(Twice(Twice(1)))
    For i = 1 To Limit()
        s = s + i
    Next i
    Print s; calls
End Sub
' expect:  8  22 
' expect:  44  44 
' expect:  6  1 
