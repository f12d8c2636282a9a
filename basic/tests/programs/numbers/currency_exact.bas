' Currency keeps four decimal places exactly: sums of tenths stay exact where Doubles
' drift, products round to four places (halves to even), division gives a Double, and
' leaving the range is an Overflow.
Sub Main
    Dim c As Currency, d As Double, i As Integer
    For i = 1 To 10
        c = c + 0.1
        d = d + 0.1
    Next i
    Print c; c = 1; d = 1
    ' expect:  1 -1  0 
    Dim price As Currency, total As Currency, tax As Currency
    price = 19.99
    total = price * 3
    tax = total * 0.0825
    Print total; tax; total + tax
    ' expect:  59.97  4.9475  64.9175 
    c = 10
    Print c / 3; VarType(c / 3)
    ' expect:  3.33333333333333  5 
    c = c / 3
    Print c
    ' expect:  3.3333 
    Print CCur(0.0001) * CCur(0.5); CCur(0.0003) * CCur(0.5); 2.75@ * 4
    ' expect:  0  .0002  11 
    Print CInt(CCur(2.5)); CInt(CCur(3.5)); CLng(CCur(-2.5))
    ' expect:  2  4 -2 
    Dim t As String
    t = "922337203685477.5807"
    c = CCur(t)
    Print c
    ' expect:  922337203685477.5807 
    On Error Resume Next
    c = c + CCur("0.0001")
    Print "past the top"; Err; c
    ' expect: past the top 6  922337203685477.5807 
End Sub
