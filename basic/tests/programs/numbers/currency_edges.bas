' The smallest Currency value: it prints, but negating it, its absolute value, rounding it
' down and doubling it all leave the range; cutting it toward zero does not.
Sub Main
    Dim c As Currency, t As String, r As Currency
    t = "-922337203685477.5808": c = CCur(t)
    Print c
    ' expect: -922337203685477.5808 
    On Error Resume Next
    r = -c
    Print "negate"; Err
    ' expect: negate 6 
    Err = 0
    r = Abs(c)
    Print "abs"; Err
    ' expect: abs 6 
    Err = 0
    r = Int(c)
    Print "int"; Err
    ' expect: int 6 
    Err = 0
    r = Fix(c)
    Print "fix"; Err; r
    ' expect: fix 0 -922337203685477 
    Err = 0
    r = c * 2
    Print "double"; Err
    ' expect: double 6 
    c = CCur("1234567.8912")
    Print CLng(c); CDbl(c); CSng(c); Int(c); Fix(-c)
    ' expect:  1234568  1234567.8912  1234568  1234567 -1234567 
End Sub
