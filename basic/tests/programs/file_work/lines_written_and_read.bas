' A text file written with Print #, extended with Append, and read back line by line with
' Line Input # until Eof; its size counts every line end.
Sub Main
    Dim f As Integer, text As String, n As Integer
    f = FreeFile
    Open "notes.txt" For Output As #f
    Print #f, "first line"
    Print #f, "second"; " line"
    Print #f,
    Close #f
    Open "notes.txt" For Append As #f
    Print #f, "  indented"
    Close #f
    Open "notes.txt" For Input As #f
    Do While Not Eof(f)
        Line Input #f, text
        n = n + 1
        Print CStr(n) & ":[" & text & "]"
    Loop
    Close #f
    Print FileLen("notes.txt")
End Sub
' expect: 1:[first line]
' expect: 2:[second line]
' expect: 3:[]
' expect: 4:[  indented]
' expect:  39 
