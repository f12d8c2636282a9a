' A member of an object variable that holds Nothing: error 91.
Sub Main
    Dim c As Counter
    Print c Is Nothing
    Print c.Value
End Sub
' expect: -1 
' error: 91 line 5
