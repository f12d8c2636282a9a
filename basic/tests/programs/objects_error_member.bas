' A member the object's class does not have stops the program with error 438. The
' compiler refuses an unknown member of a typed object; one reached along a chain is
' known only when the program runs.
Sub Main
    Dim c As New Counter
    c.Value = 1
    c.Child.Missing = 1
    Print "not reached"
End Sub
' error: 438 line 7
