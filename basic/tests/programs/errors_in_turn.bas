' A handler that calls a procedure which handles an error of its own still resumes in
' its own procedure: Grow recovers from a string grown past its limit, and its handler
' asks Pick, which recovers from a bad argument (Resume Next, or Resume after mending
' it), before Grow resumes (at the failed statement, or at a label).
Function Pick(text As String, at As Integer, retry As Integer) As String
    On Error GoTo Bad
    Pick = Mid(text, at, 1)
    Exit Function
Bad:
    If retry Then
        at = Len(text)
        Resume
    End If
    Pick = "?"
    Resume Next
End Function

Function Grow(n As Integer, retry As Integer) As Long
    On Error GoTo TooLong
    Dim s As String
    s = String(n, "a")
    s = s & s
After:
    Grow = Len(s)
    Exit Function
TooLong:
    Print "Grow: error" & Str(Err) & " " & Pick("xyz", 0, 0) & Pick("xyz", 0, 1)
    If retry Then
        s = "ab"
        Resume
    End If
    Resume After
End Function

Sub Main
    Print Grow(20000, 1)
    Print Grow(20000, 0)
    Print Pick("xyz", 3, 0) & Grow(10, 0)
End Sub
' expect: Grow: error 14 ?z
' expect:  4 
' expect: Grow: error 14 ?z
' expect:  20000 
' expect: z20
