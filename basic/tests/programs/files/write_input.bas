' Write # rows to a file, read them back with Input #, Line Input # and Input$.
Sub Main
    Open "rows.csv" For Output As #1
    Write #1, 1, "x", 2.5
    Write #1, -32768, 2147483647, "a b", -1.25
    Write #1, "", 1000000.5, "comma, inside"
    Close #1

    Dim i As Integer, l As Long, s As String, d As Double, v As Variant
    Open "rows.csv" For Input As #2
    Input #2, i, s, d
    Print CStr(i) + "|" + s + "|" + CStr(d)
    Input #2, i, l, s, v
    Print CStr(i) + "|" + CStr(l) + "|" + s + "|" + CStr(v)
    Line Input #2, s
    Print s
    Print CStr(Eof(2))
    Close #2

    Open "rows.csv" For Input As 3
    s = Input$(6, #3)
    Print s + "|" + CStr(Lof(3)) + "|" + CStr(Seek(3)) + "|" + CStr(Loc(3))
    Close
End Sub
' file: rows.csv write-records.csv
' expect: 1|x|2.5
' expect: -32768|2147483647|a b|-1.25
' expect: "",1000000.5,"comma, inside"
' expect: -1
' expect: 1,"x",|72|7|0
