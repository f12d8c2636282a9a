' Recursion in the forms programs use: a factorial in Currency up to its overflow, the
' moves of the towers of Hanoi gathered in a by-reference text, two functions calling each
' other, a sum over an array passed down, a text reversed by halves and a deep chain.
Declare Function IsOdd(n As Integer) As Integer

Function Fact(n As Integer) As Currency
    If n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)
End Function

Sub Hanoi(n As Integer, src As String, spare As String, dst As String, moves As String)
    If n = 0 Then Exit Sub
    Hanoi n - 1, src, dst, spare, moves
    moves = moves & src & dst & " "
    Hanoi n - 1, spare, src, dst, moves
End Sub

Function IsEven(n As Integer) As Integer
    If n = 0 Then IsEven = True Else IsEven = IsOdd(n - 1)
End Function

Function IsOdd(n As Integer) As Integer
    If n = 0 Then IsOdd = False Else IsOdd = IsEven(n - 1)
End Function

Function SumFrom(a() As Long, i As Integer) As Long
    If i > UBound(a) Then SumFrom = 0 Else SumFrom = a(i) + SumFrom(a(), i + 1)
End Function

Function Reverse(s As String) As String
    Dim h As Integer
    If Len(s) <= 1 Then
        Reverse = s
    Else
        h = Len(s) \ 2
        Reverse = Reverse(Mid(s, h + 1)) & Reverse(Left(s, h))
    End If
End Function

Function Depth(n As Integer) As Integer
    If n = 0 Then Depth = 0 Else Depth = 1 + Depth(n - 1)
End Function

Sub Main
    Dim moves As String, a(1 To 5) As Long, i As Integer, big As Currency
    Print Fact(17); Fact(0)
    ' expect:  355687428096000  1 
    Hanoi 2, "A", "B", "C", moves
    Print moves; Len(moves)
    ' expect: AB AC BC  9 
    moves = ""
    Hanoi 4, "A", "B", "C", moves
    Print Len(moves) \ 3; Right(moves, 3)
    ' expect:  15 BC 
    Print IsEven(10); IsOdd(7); IsEven(3)
    ' expect: -1 -1  0 
    For i = 1 To 5: a(i) = i * 100: Next i
    Print SumFrom(a(), 1); Reverse("recursion"); Depth(200)
    ' expect:  1500 noisrucer 200 
    On Error Resume Next
    big = Fact(18)
    Print Err; big
    ' expect:  6  0 
End Sub
