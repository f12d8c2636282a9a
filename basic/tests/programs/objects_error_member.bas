' A member the object's class does not have stops the program with error 438.
Sub Main
    Dim c As New Counter
    c.Value = 1
    c.Missing = 1
    Print "not reached"
End Sub
' error: 438 line 5
