' Input #, Line Input # and Input$ at the edges: blanks and quotes in fields, truncation and
' overflow, Variants of #NULL#, dates and texts, a Ctrl+Z ending the data, the position given
' back after a read, reading past the end, and a line longer than the 64K input buffer (one
' output statement may not collect more than 65535 bytes either).
Sub Main
    Dim i As Integer, s As String, t As String, v As Variant, w As Variant, x As Variant, c As Currency
    On Error GoTo Failed
    Open "in.txt" For Output As #1
    Print #1, "12, abc ,""x,y"""
    Print #1, "2.7,40000"
    Print #1, "#NULL#,#1999-12-31#,#abc,3.5"
    Print #1, "  leading blanks"
    Print #1, "end" + Chr(26) + "hidden"
    Close #1
    Open "in.txt" For Input As #1
    Input #1, i, s, t
    Print CStr(i) + "|" + s + "|" + t
    Input #1, i
    Print i
    Input #1, i
    Input #1, v, w, x, c
    Print CStr(IsNull(v)) + "|" + CStr(VarType(w)) + "|" + CStr(Year(w)) + "|" + CStr(VarType(x)) + "|" + x + "|" + CStr(c)
    Line Input #1, s
    Print "[" + s + "]"
    Line Input #1, s
    Print "[" + s + "]"
    Line Input #1, s
    Close #1
    Open "in.txt" For Input As #1
    Input #1, i
    Print Seek(1)
    Print "[" + Input$(0, #1) + "][" + Input$(5, #1) + "]"
    Print Seek(1)
    s = Input$(1000, #1)
    Close #1
    Open "in.txt" For Binary As #1
    s = Input$(2, #1)
    Close #1
    Open "in.txt" For Input As #1
    Seek #1, Lof(1) + 1
    Input #1, s
    Close #1
    Open "in.txt" For Output As #1
    Print #1, String(30000, "a"); String(30000, "b"); String(6000, "c")
    Print #1, String(32000, "a"); String(32000, "b");
    Print #1, String(2000, "c")
    Close #1
    Open "in.txt" For Input As #1
    Line Input #1, s
    Close #1
    Kill "in.txt"
    Exit Sub
Failed:
    Print CStr(Err) + " " + CStr(Erl)
    Resume Next
End Sub
' expect: 12|abc |x,y
' expect:  2 
' expect: 6 20
' expect: -1|7|1999|8|#abc|3.5
' expect: [  leading blanks]
' expect: [end]
' expect: 62 27
' expect:  4 
' expect: [][ abc ]
' expect:  9 
' expect: 62 34
' expect: 62 37
' expect: 62 41
' expect: 14 44
' expect: 901 49
