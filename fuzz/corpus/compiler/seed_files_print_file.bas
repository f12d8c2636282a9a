' Print # with zones, separators, Spc, Tab and Width #; the file is read back whole.
Sub Main
    Open "zones.txt" For Output As #1
    Print #1, 5; -5
    Print #1, "a", "b"
    Print #1,
    Print #1, "x"; Spc(3); "y"
    Print #1, "ab"; Tab(10); "c"
    Width #1, 10
    Print #1, "12345678"; "abc"
    Close #1
    FileCopy "zones.txt", "zones0.txt"
    Open "zones.txt" For Append As #1
    Print #1, "more";
    Print #1, FileAttr(1, 1); "!"
    Close #1
    Open "zones.txt" For Input As #1
    Dim text As String, count As Integer
    Do While Not Eof(1)
        Line Input #1, text
        count = count + 1
    Loop
    Close #1
    Print CStr(count) + " " + text
End Sub
' file: zones0.txt print-zones.txt
' expect: 8 more 8 !
