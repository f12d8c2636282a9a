' An error a class member stores in the context becomes the program's error, with the
' member's own number and text.
Sub Main
    Dim c As New Counter
    c.Fail 1234
    Print "not reached"
End Sub
' error: 1234 line 5
