' A handler that calls a procedure which handles an error of its own still resumes in
' its own procedure: Grow recovers from a string grown past its limit, and its handler
' asks Pick, which recovers from a bad argument, before Grow resumes.
Function Pick(text As String, at As Integer) As String
    On Error GoTo Bad
    Pick = Mid(text, at, 1)
    Exit Function
Bad:
    Pick = "?"
    Resume Next
End Function

Function Retry(text As String, at As Integer) As String
    On Error GoTo Bad
    Retry = Mid(text, at, 1)
    Exit Function
Bad:
    at = Len(text)
    Resume
End Function

Function Grow(n As Integer) As Long
    On Error GoTo TooLong
    Dim s As String
    s = String(n, "a")
    s = s & s
    Grow = Len(s)
    Exit Function
TooLong:
    Print "Grow: error" & Str(Err) & " " & Pick("xyz", 0) & Retry("xyz", 0)
    s = "ab"
    Resume
End Function

Function Shorten(n As Integer) As Long
    On Error GoTo TooLong
    Dim s As String
    s = String(n, "b")
    s = s & s
    Print "not reached"
After:
    Shorten = Len(s)
    Exit Function
TooLong:
    Print "Shorten: " & Pick("xyz", 2)
    Resume After
End Function

Sub Main
    Print Grow(20000)
    Print Shorten(20000)
    Print Pick("xyz", 3) & Grow(10)
End Sub
' expect: Grow: error 14 ?z
' expect:  4 
' expect: Shorten: y
' expect:  20000 
' expect: z20
