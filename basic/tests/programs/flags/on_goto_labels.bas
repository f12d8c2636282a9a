' On ... GoTo picks a label by number (0 or a number past the list falls through), and
' GoTo jumps forward to a label inside the loop.
Sub Main
    Dim i As Integer, s As String
    For i = 0 To 4
        On i GoTo one, two, three
        s = s & "none "
        GoTo done
one:
        s = s & "one "
        GoTo done
two:
        s = s & "two "
        GoTo done
three:
        s = s & "three "
done:
    Next i
    Print s
    ' expect: none one two three none 
End Sub
