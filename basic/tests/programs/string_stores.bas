' Stores into String variables, whose text is written into the variable's own block when
' the new text suits its size: the variable holds exactly the new value whether the text
' grows, shrinks, empties or comes from the variable itself, stays its own when the source
' changes afterwards, and texts spread over many blocks each keep their own value.
Dim kept As String

Function Pick(i As Long) As String
    Pick = Chr$(65 + i Mod 26) & CStr(i)
End Function

Sub Main
    Dim s As String, t As String, i As Long, bad As Long
    Dim many(1 To 3000) As String
    s = "abc"
    s = "abcde"
    Print s; Len(s); "|"
    ' expect: abcde 5 |
    s = "xy"
    Print s; Len(s); "|"
    ' expect: xy 2 |
    s = String$(40, "q")
    s = "short again"
    Print s; Len(s); "|"
    ' expect: short again 11 |
    s = Mid$(s, 7)
    Print s; Len(s); "|"
    ' expect: again 5 |
    s = s
    t = s
    s = "other"
    Print t; " "; s
    ' expect: again other
    s = ""
    Print Len(s); "|"
    ' expect:  0 |
    s = UCase$(Left$("kite", 1))
    Print s; Len(s); "|"
    ' expect: K 1 |
    kept = "global text"
    kept = "global"
    Print kept; Len(kept); "|"
    ' expect: global 6 |
    For i = 1 To 3000
        many(i) = Pick(i)
    Next
    For i = 3000 To 1 Step -3
        many(i) = Pick(i + 1)
    Next
    For i = 1 To 3000
        If (3000 - i) Mod 3 = 0 Then
            If many(i) <> Pick(i + 1) Then bad = bad + 1
        ElseIf many(i) <> Pick(i) Then
            bad = bad + 1
        End If
    Next
    Print bad; many(1); " "; many(3000)
    ' expect:  0 B1 L3001
End Sub
