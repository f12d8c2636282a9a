' Statement forms: Mid$ assignment, LSet and RSet, Err and Error, the String function,
' line-number labels, an error handler that reads the error it caught, and one-line IFs
' whose THEN part (or a part between colons) is empty; a counter first used on both sides
' of its assignment.
Function Safe(n As Integer) As String
    On Error GoTo Failed
    Safe = Str(100 \ n)
    Exit Function
Failed:
    Safe = "error" & Str(Err) & " " & Error
    Resume Done
Done:
End Function

Sub Main
    Dim s As String, t As String, n As Integer
    s = "abcdef"
    Mid$(s, 2, 3) = "XYZW"
    t = "123456"
    Mid(t, 5) = "ab"
    Print s & " " & t
    ' expect: aXYZef 1234ab
    s = "12345"
    LSet s = "ab"
    t = "12345"
    RSet t = "ab"
    Print "[" & s & "][" & t & "]"
    ' expect: [ab   ][   ab]
    Print String(3, "x") & String$(2, 65) & "|" & Error$(11)
    ' expect: xxxAA|Division by zero
    Print Safe(4) & "," & Safe(0)
    ' expect:  25,error 11 Division by zero
    Dim fixed As String * 5
    fixed = "ab"
    Print "[" & fixed & "]" & Str(Len(fixed))
    ' expect: [ab   ] 5
    fixed = "abcdefgh"
    Print fixed
    ' expect: abcde
    Err = 5
    Print Str(Err)
    ' expect:  5
    n = 0
10  n = n + 1
    If n < 3 Then GoTo 10
    Print Str(n)
    ' expect:  3
    If n = 3 Then Else n = 0
    If n > 3 Then Else Print "else part"
    ' expect: else part
    If n = 3 Then n = n + 1: : n = n * 2 Else n = -1
    Print Str(n)
    ' expect:  8
    tally = tally + 2
    tally = tally * 3
    Print tally
    ' expect:  6 
End Sub
