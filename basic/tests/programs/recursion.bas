' Recursive functions: Fibonacci numbers and factorials. Their results printed: the returns
' of a recursive function leave the caller's output statement open with what it collected;
' a function that prints gets a statement of its own, ended before its caller's; an error
' inside the call ends the caller's statement where its handler is, and not before.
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

' Each level prints inside its caller's Print, innermost first.
Function Nest(n As Long) As Long
    If n = 0 Then
        Nest = 0
    Else
        Print "level " & CStr(Nest(n - 1)) & " of"; CStr(n)
        Nest = n
    End If
End Function

Function Deep(n As Long) As Long
    If n = 0 Then Error 11
    Deep = Deep(n - 1) + 1
End Function

' The error of the innermost Deep is handled here, inside the caller's Print.
Function Guarded(n As Long) As Long
    On Error GoTo failed
    Guarded = Deep(n)
    Exit Function
failed:
    Guarded = -n
    Resume done
done:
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
    Print "fib="; CStr(Fib(15)); "!"
    ' expect: fib=610!
    Print "outer:"; CStr(Nest(2)); ":"; CStr(Fib(10))
    ' expect: level 0 of1
    ' expect: level 1 of2
    ' expect: outer:2:55
    Print "guarded:"; CStr(Guarded(4)); "!"
    ' expect: guarded:-4!
    On Error Resume Next
    Print "deep:"; CStr(Deep(3)); "lost"
    ' expect: deep:
    Print "after"
    ' expect: after
    Open "calls.txt" For Output As #1
    Print #1, "fib="; CStr(Fib(12)); "!"
    Print #1, "n:"; CStr(Nest(1)); CStr(Guarded(2))
    ' expect: level 0 of1
    Print #1, "x"; CStr(Deep(2)); "y"
    Print #1, "z"
    Close #1
    Dim s As String
    Open "calls.txt" For Input As #1
    Do While Not Eof(1)
        Line Input #1, s
        Print s
    Loop
    Close #1
    ' expect: fib=144!
    ' expect: n:1-2
    ' expect: xz
    Kill "calls.txt"
End Sub
