' Text fields as users leave them: blanks before a field are skipped, blanks inside and
' after it kept up to the comma, a quoted field may hold commas, and the last field of a
' line ends at the line end.
Sub Main
    Dim n As Integer, a As String, b As String, c As String, q As String
    q = Chr(34)
    Open "fields.txt" For Output As #1
    Print #1, "12, abc ," & q & "x,y" & q
    Print #1, "  lead,  tail  "
    Close #1
    Open "fields.txt" For Input As #1
    Input #1, n, a, b
    Print n; "[" & a & "][" & b & "]"
    Input #1, a, c
    Print "[" & a & "][" & c & "]"
    Close #1
End Sub
' expect:  12 [abc ][x,y]
' expect: [lead][tail  ]
