' Print # lays its items out as on the screen: numbers with their blanks, a comma to the
' next zone of 14 columns, Tab to a column and Spc for blanks; read back line by line.
Sub Main
    Dim s As String
    Open "layout.txt" For Output As #1
    Print #1, 5; -5; "x"
    Print #1, "a", "b"
    Print #1, "ab"; Tab(6); "c"; Spc(2); "d"
    Print #1, "no end";
    Print #1, " joined"
    Close #1
    Open "layout.txt" For Input As #1
    Do While Not Eof(1)
        Line Input #1, s
        Print "[" & s & "]"
    Loop
    Close #1
End Sub
' expect: [ 5 -5 x]
' expect: [a             b]
' expect: [ab   c  d]
' expect: [no end joined]
