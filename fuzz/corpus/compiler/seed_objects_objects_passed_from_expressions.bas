' An object that is no variable (a function's result, New, Nothing) passed to a
' parameter of its class reaches the procedure whole, and is let go once nothing holds
' it any more.
Function Wrap(c As Counter) As Counter
    Set Wrap = c
End Function

Function Make(n As Long) As Counter
    Set Make = New Counter
    Make.Value = n
End Function

Function IsNone(c As Counter) As Integer
    IsNone = c Is Nothing
End Function

Sub Main
    Dim c As Counter, d As Counter, i As Long
    Set c = New Counter
    c.Value = 4
    Set d = Wrap(Wrap(c))
    Print d Is c; d.Value
    Set d = Wrap(Make(7))
    Print d.Value
    Print Wrap(New Counter).Value; IsNone(Nothing); IsNone(Make(1))
    For i = 1 To 3
        Set d = Wrap(Make(i))
    Next i
    Print d.Value
End Sub
' expect: -1  4 
' expect:  7 
' expect:  0 -1  0 
' expect:  3 
