' And and Or evaluate both sides, so a call on the right runs even when the left side
' already decides; a guard that must protect the right side is written as nested tests.
Dim calls As Integer

Function Positive(n As Integer) As Integer
    calls = calls + 1
    Positive = n > 0
End Function

Sub Main
    If False And Positive(5) Then Print "never"
    Print "calls after And:" & Str(calls)
    ' expect: calls after And: 1
    If True Or Positive(5) Then Print "or taken"
    ' expect: or taken
    Print "calls after Or:" & Str(calls)
    ' expect: calls after Or: 2
    Dim a(1 To 3) As Integer, i As Integer, found As Integer
    a(3) = 7
    i = 1
    Do While i <= 3
        If a(i) <> 0 Then found = i: Exit Do
        i = i + 1
    Loop
    Print "first nonzero at" & Str(found)
    ' expect: first nonzero at 3
    If Positive(-1) Or Positive(2) Then Print "one of two"; calls
    ' expect: one of two 4 
End Sub
