' Block If with ElseIf parts chosen in order (the first true one wins), nested Ifs,
' single-line If with Else, and conditions that are numbers rather than comparisons.
Function Grade(score As Integer) As String
    If score >= 90 Then
        Grade = "A"
    ElseIf score >= 80 Then
        Grade = "B"
    ElseIf score >= 70 Then
        Grade = "C"
    ElseIf score >= 0 Then
        Grade = "F"
    Else
        Grade = "?"
    End If
End Function

Function Describe(n As Integer) As String
    Dim s As String
    If n Then
        If n > 0 Then
            If n Mod 2 Then s = "odd" Else s = "even"
            s = "positive " & s
        Else
            s = "negative"
        End If
    Else
        s = "zero"
    End If
    Describe = s
End Function

Sub Main
    Dim scores As String, i As Integer
    For i = 100 To -10 Step -15
        scores = scores & Grade(i)
    Next i
    Print scores
    ' expect: ABCFFFF?
    Print Describe(7); "/"; Describe(12); "/"; Describe(0); "/"; Describe(-3)
    ' expect: positive odd/positive even/zero/negative
    Dim hits As Integer
    For i = 1 To 20
        If i Mod 3 = 0 And i Mod 5 <> 0 Then hits = hits + 1
    Next
    Print "multiples of 3 but not 5:" & Str(hits)
    ' expect: multiples of 3 but not 5: 5
End Sub
