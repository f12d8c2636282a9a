' Currency at its limits: literals read exactly, CCur of texts rounding at the fifth place
' (folded and at run time alike), exact sums next to the edge, products rounded half to
' even; one step past the range is an Overflow, a text that is no amount a Type mismatch.
Sub Main
    Dim c As Currency, m As Currency, t As Currency, s As String
    c = 922337203685477.5807@
    m = -922337203685477.5807@
    Print c; m
    ' expect:  922337203685477.5807 -922337203685477.5807 
    Print c - 1; m + 0.5807@; c - 922337203685477@
    ' expect:  922337203685476.5807 -922337203685477  .5807 
    Print CCur("1.23455"); CCur(" -1.00005 "); CCur("100"); CCur(".5"); CCur("-.25")
    ' expect:  1.2346 -1.0001  100  .5 -.25 
    s = "12345678901234.5679"
    Print CCur(s); CCur("12345678901234.5679"); CCur(s & "9")
    ' expect:  12345678901234.5679  12345678901234.5679  12345678901234.568 
    Print 1.5@ * 2.25@; 0.0001@ * 0.5@; 0.0003@ * 0.5@
    ' expect:  3.375  0  .0002 
    On Error Resume Next
    t = c + 1
    Print Err; t
    ' expect:  6  0 
    Err = 0
    s = "1.5x"
    t = CCur(s)
    Print Err; t
    ' expect:  13  0 
    Err = 0
    t = 7
    s = "922337203685477.5808"
    t = CCur(s)
    Print Err; t
    ' expect:  6  7 
End Sub
