' Less common ways users steer a program: an If nested in the Else of a one-line If,
' Case Is with = and <>, Exit Do from inside a For, and a loop built from GoTo.
Function Sign(n As Integer) As String
    Dim s As String
    If n < 0 Then s = "neg" Else If n = 0 Then s = "zero" Else s = "pos"
    Sign = s
End Function

Function Odd(n As Integer) As String
    Select Case n Mod 2
    Case Is = 0: Odd = "even"
    Case Is <> 0: Odd = "odd"
    End Select
End Function

Sub Main
    Print Sign(-4); " "; Sign(0); " "; Sign(9); " "; Odd(4); " "; Odd(-3)
    ' expect: neg zero pos even odd
    Dim i As Integer, j As Integer, tries As Integer
    Do
        tries = tries + 1
        For j = 1 To 5
            If tries * j = 12 Then Exit Do
        Next j
    Loop
    Print tries; j
    ' expect:  3  4 
    i = 1
again:
    i = i * 3
    If i < 100 Then GoTo again
    Print i
    ' expect:  243 
End Sub
