' Width # gives a file a line width: an item that would pass it starts a new line.
Sub Main
    Dim s As String
    Open "w.txt" For Output As #1
    Width #1, 10
    Print #1, "12345678"; "abc"
    Print #1, "1234"; "5678"; "90"; "x"
    Close #1
    Open "w.txt" For Input As #1
    Do While Not Eof(1)
        Line Input #1, s
        Print "[" & s & "]"
    Loop
    Close #1
End Sub
' expect: [12345678]
' expect: [abc]
' expect: [1234567890]
' expect: [x]
