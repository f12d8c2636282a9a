' Space and String draw simple shapes and centre titles in a fixed width.
Function Center(t As String, w As Integer) As String
    Center = Left(Space((w - Len(t)) \ 2) & t & Space(w), w)
End Function

Sub Main
    Dim i As Integer
    For i = 1 To 4
        Print Space(4 - i) & String(2 * i - 1, "*")
    Next i
    ' expect:    *
    ' expect:   ***
    ' expect:  *****
    ' expect: *******
    Print "[" & Center("title", 11) & "]"; "[" & Center("abc", 6) & "]"; "[" & Center("", 3) & "]"
    ' expect: [   title   ][ abc  ][   ]
End Sub
