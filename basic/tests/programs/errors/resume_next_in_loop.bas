' Resume Next inside a loop goes on with the statement after the failing one, so the
' loop runs to its end and the handler counts the failures.
Sub Main
    Dim i As Integer, bad As Integer, total As Integer, d(1 To 4) As Integer
    d(1) = 2: d(2) = 0: d(3) = 5: d(4) = 0
    On Error GoTo Failed
    For i = 1 To 4
        total = total + 100 \ d(i)
    Next i
    Print total; bad; i
    Exit Sub
Failed:
    bad = bad + 1
    Resume Next
End Sub
' expect:  70  2  5 
