' Currency read from text: a literal, CCur of a constant text (worked out as the program
' compiles) and CCur of a variable's text (read as it runs) all give the exact amount, to
' the fourth decimal place and at both ends of the range; past an end is an overflow.
Sub Main
    Dim t As String, c As Currency
    Print 922337203685477.5807@; -922337203685477.5807@
    Print 922337203685477@; .0001@; 1.5e3@
    Print CCur("12345678901234.5679"); CCur("-922337203685477.5808")
    t = "12345678901234.5679"
    c = CCur(t)
    Print c; c = CCur("12345678901234.5679"); c = 12345678901234.5679@
    t = "-922337203685477.5808"
    Print CCur(t)
    On Error GoTo Failed
    t = "922337203685477.5808"
    c = CCur(t)
    Print "not reached"
    Exit Sub
Failed:
    Print Err
    Exit Sub
End Sub
' expect:  922337203685477.5807 -922337203685477.5807 
' expect:  922337203685477  .0001  1500 
' expect:  12345678901234.5679 -922337203685477.5808 
' expect:  12345678901234.5679 -1 -1 
' expect: -922337203685477.5808 
' expect:  6 
