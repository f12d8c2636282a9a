' Close with a list closes only the numbers named; the others stay open and usable, and
' Close of a number that is not open does nothing.
Sub Main
    Dim s As String
    Open "a.txt" For Output As #1
    Open "b.txt" For Output As #2
    Open "c.txt" For Output As #3
    Close #1, #3
    Close #9
    Print FreeFile
    Print #2, "still open"
    Close #2
    Open "b.txt" For Input As #2
    Line Input #2, s
    Close
    Print s; FreeFile
End Sub
' expect:  1 
' expect: still open 1 
