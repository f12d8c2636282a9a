' Recursion: a recursive Function on Long values, a recursive Sub that builds a text
' through a by-reference argument, and two functions that call each other (the second
' declared before its first use).
Declare Function IsOdd(n As Integer) As Integer

Function Power(b As Long, e As Integer) As Long
    If e = 0 Then
        Power = 1
    Else
        Power = b * Power(b, e - 1)
    End If
End Function

Sub Countdown(n As Integer, text As String)
    If n < 1 Then Exit Sub
    text = text & CStr(n)
    Countdown n - 1, text
End Sub

Function IsEven(n As Integer) As Integer
    If n = 0 Then IsEven = -1 Else IsEven = IsOdd(n - 1)
End Function

Function IsOdd(n As Integer) As Integer
    If n = 0 Then IsOdd = 0 Else IsOdd = IsEven(n - 1)
End Function

Function Gcd(a As Long, b As Long) As Long
    If b = 0 Then Gcd = a Else Gcd = Gcd(b, a Mod b)
End Function

Sub Main
    Dim s As String
    Print Power(2, 10); Power(3, 4)
    ' expect:  1024  81 
    Countdown 5, s
    Print s
    ' expect: 54321
    Print IsEven(10); IsOdd(7); IsEven(7)
    ' expect: -1 -1  0 
    Print Gcd(1071, 462)
    ' expect:  21 
End Sub
