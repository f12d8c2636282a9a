' A function that answers True or False, leaving early with Exit Function once the
' answer is known, used as the condition of Ifs in loops.
Function IsPrime(n As Long) As Integer
    Dim d As Long
    IsPrime = False
    If n < 2 Then Exit Function
    For d = 2 To Int(Sqr(n))
        If n Mod d = 0 Then Exit Function
    Next d
    IsPrime = True
End Function

Sub Main
    Dim n As Long, s As String, count As Integer
    For n = 1 To 30
        If IsPrime(n) Then s = s & Str(n)
    Next n
    Print s
    ' expect:  2 3 5 7 11 13 17 19 23 29
    For n = 1 To 1000
        If IsPrime(n) Then
            count = count + 1
        End If
    Next n
    Print count
    ' expect:  168 
    Print IsPrime(97); IsPrime(91); IsPrime(7919); Not IsPrime(1)
    ' expect: -1  0 -1 -1 
End Sub
