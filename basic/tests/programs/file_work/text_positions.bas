' Reading a text file by bytes: Input$ takes a number of bytes as they are, Seek tells and
' sets the next byte, Eof turns true at the end, Lof is the size.
Sub Main
    Dim s As String
    Open "t.txt" For Output As #1
    Print #1, "ab,cd"
    Print #1, "efg"
    Close #1
    Open "t.txt" For Input As #1
    Print Lof(1); Seek(1)
    s = Input$(4, #1)
    Print "[" & s & "]"; Seek(1)
    s = Input$(3, 1)
    Print Len(s); Asc(Mid(s, 2, 1)); Asc(Mid(s, 3, 1))
    Seek #1, 8
    Line Input #1, s
    Print s; Eof(1)
    Seek #1, 1
    Input #1, s
    Print s; Seek(1)
    Close #1
End Sub
' expect:  12  1 
' expect: [ab,c] 5 
' expect:  3  13  10 
' expect: efg-1 
' expect: ab 4 
