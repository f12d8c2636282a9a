' Assignments between numeric types convert the value: to whole numbers by rounding
' halves to even, Long to Single by rounding to 24 bits, Single to Double exactly as
' stored, to Currency at four places, and dates to their serial number.
Sub Main
    Dim i As Integer, l As Long, f As Single, d As Double, c As Currency
    d = 2.5: i = d
    Print i
    d = -2.5: i = d
    Print i
    d = 1234567.5: l = d
    Print l
    ' expect:  2 
    ' expect: -2 
    ' expect:  1234568 
    l = 16777217: f = l: d = f
    Print f; d
    ' expect:  1.677722E+7  16777216 
    f = 0.1: d = f
    Print d
    ' expect:  .100000001490116 
    c = 1 / 3: i = c
    Print c; i
    ' expect:  .3333  0 
    c = 2.5: i = c: c = 3.5: l = c
    Print i; l
    ' expect:  2  4 
    d = #1/2/2000#
    Print d
    ' expect:  36527 
    f = 0
    For i = 1 To 10
        f = f + 0.1
    Next i
    Print f; f = 1; CDbl(f) > 1
    ' expect:  1  0 -1 
End Sub
