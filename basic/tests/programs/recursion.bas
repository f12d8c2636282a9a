' Recursive functions: Fibonacci numbers and factorials.
Function Fib(n As Integer) As Long
    If n < 2 Then
        Fib = n
    Else
        Fib = Fib(n - 1) + Fib(n - 2)
    End If
End Function

Function Factorial(n As Integer) As Double
    If n <= 1 Then Factorial = 1 Else Factorial = n * Factorial(n - 1)
End Function

Sub Main
    Dim k As Integer, row As String
    For k = 0 To 10
        row = row & Str(Fib(k))
    Next
    Print row
    ' expect:  0 1 1 2 3 5 8 13 21 34 55
    Print Str(Fib(20))
    ' expect:  6765
    Print Str(Factorial(10)) & Str(Factorial(0))
    ' expect:  3628800 1
End Sub
