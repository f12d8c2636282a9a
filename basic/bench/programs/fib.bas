' Naive recursive Fibonacci of 25. Units are calls (242,785).
' units: 242785
Function Fib(n As Long) As Long
    If n < 2 Then
        Fib = n
    Else
        Fib = Fib(n - 1) + Fib(n - 2)
    End If
End Function

Function Bench() As Double
    Bench = Fib(25)
End Function
