' Write # and Print # of Variants: Empty writes nothing (Write keeps its comma), Null
' writes #NULL#, a Currency its digits; Input # reads Null and the Currency back exactly.
Sub Main
    Dim e As Variant, n As Variant, c As Currency, c2 As Currency, s As String
    n = Null
    c = 1234.5678
    Open "v.txt" For Output As #1
    Write #1, 1, e, 2
    Write #1, n, c
    Print #1, "["; e; "]["; n; "]"
    Close #1
    Open "v.txt" For Input As #1
    Line Input #1, s
    Print s
    Line Input #1, s
    Print s
    Line Input #1, s
    Print s
    Close #1
    Open "v.txt" For Input As #1
    Line Input #1, s
    Input #1, e, c2
    Print IsNull(e); c2; c2 = c
    Close #1
End Sub
' expect: 1,,2
' expect: #NULL#,1234.5678
' expect: [][#NULL#]
' expect: -1  1234.5678 -1 
