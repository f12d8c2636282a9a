' A record with a Variant field written to a Binary file and read back: the Variant goes
' with its type code, so it comes back with the same type and value.
Type Mixed
    n As Integer
    code As String * 3
    v As Variant
End Type

Sub Main
    Dim m As Mixed, back As Mixed
    Open "mixed.bin" For Binary As #1
    m.n = 7: m.code = "abc": m.v = 2.5
    Put #1, 1, m
    Print Lof(1)
    m.n = 8: m.code = "xy": m.v = "hi"
    Put #1, , m
    Print Lof(1)
    Get #1, 1, back
    Print back.n; back.code; back.v; VarType(back.v)
    Get #1, , back
    Print back.n; "[" & back.code & "]"; back.v; VarType(back.v)
    Close #1
End Sub
' expect:  15 
' expect:  26 
' expect:  7 abc 2.5  5 
' expect:  8 [xy ]hi 8 
