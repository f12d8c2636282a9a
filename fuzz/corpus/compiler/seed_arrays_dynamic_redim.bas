' Dynamic arrays: ReDim sizes them and clears them, ReDim Preserve keeps the elements, a
' ReDim may give other bounds, and after Erase a ReDim sizes them again.
Sub Main
    Dim list() As Integer, names() As String, i As Integer
    ReDim list(3)
    For i = 0 To 3
        list(i) = i + 1
    Next i
    ReDim Preserve list(5)
    Print list(0); list(3); list(5); UBound(list)
    ReDim list(2)
    Print list(0); UBound(list)
    ReDim names(1 To 2)
    names(1) = "a"
    names(2) = "b"
    ReDim Preserve names(1 To 4)
    names(4) = "d"
    Print names(1) & names(2) & "[" & names(3) & "]" & names(4); LBound(names); UBound(names)
    ReDim names(-1 To 0)
    Print LBound(names); UBound(names); "[" & names(0) & "]"
    Erase list
    ReDim list(1)
    Print UBound(list)
End Sub
' expect:  1  4  0  5 
' expect:  0  2 
' expect: ab[]d 1  4 
' expect: -1  0 []
' expect:  1 
