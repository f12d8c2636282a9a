' Loops in their barest forms, each of which the module image must let pass the check that
' every loop reaches a statement marker: empty bodies, loops on one line, a label or a
' line number jumped back to, a handler that resumes the failing statement, and a loop
' whose body is only a nested loop.
Sub Main
    Dim i As Integer, j As Integer, n As Long
    For i = 1 To 5: Next
    Print i
    ' expect:  6 
    Do While n < 4: n = n + 1: Loop
    Print n
    ' expect:  4 
    Do: n = n - 1: Loop Until n = 0
    While n < 3: n = n + 1: Wend
    Print n
    ' expect:  3 
    For i = 1 To 3: For j = 1 To 4: Next: Next
    Print i; j
    ' expect:  4  5 
    For i = 1 To 2
        For j = 1 To 2
        Next j
    Next i
again:
    n = n + 1
    If n < 7 Then GoTo again
    Print n
    ' expect:  7 
10  n = n + 1: If n < 9 Then GoTo 10
    Print n
    ' expect:  9 
top: n = n + 1: If n < 12 Then GoTo top
    Print n
    ' expect:  12 
    On Error GoTo mend
    n = 0
    Print 10 \ n
    ' expect:  5 
    Exit Sub
mend:
    n = 2
    Resume
End Sub
