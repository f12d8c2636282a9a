' Write # puts fields between commas with strings in quotes; Input # reads them back into
' variables of their types, and into Variants that take the type the text shows.
Sub Main
    Dim s As String, i As Integer, d As Double, l As Long
    Dim v1 As Variant, v2 As Variant, v3 As Variant
    Open "data.csv" For Output As #1
    Write #1, "Ann Lee", 42, 2.5
    Write #1, "x,y", -7, 100000
    Write #1, 12, "text", Null
    Close #1
    Open "data.csv" For Input As #1
    Line Input #1, s
    Print s
    Input #1, s, i, l
    Print s & "|" & CStr(i) & "|" & CStr(l)
    Input #1, v1, v2, v3
    Print VarType(v1); VarType(v2); IsNull(v3); v1 + 1; v2
    Print Eof(1)
    Close #1
    Open "data.csv" For Input As #1
    Input #1, s, i, d
    Print s & "|" & CStr(i + 1) & "|" & CStr(d * 2)
    Close #1
End Sub
' expect: "Ann Lee",42,2.5
' expect: x,y|-7|100000
' expect:  2  8 -1  13 text
' expect: -1 
' expect: Ann Lee|43|5
