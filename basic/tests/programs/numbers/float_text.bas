' How Singles and Doubles print: 7 and 15 significant digits, no 0 before the point,
' an exponent only when the digits would not fit, and the sums that do not come out even.
Sub Main
    Print 1 / 3; 2 / 3; 0.1 + 0.2; 0.1 + 0.2 = 0.3; CSng(0.1) + CSng(0.2)
    ' expect:  .3333333  .6666667  .3  0  .3 
    Print 1E-05; 1E-15; 1E-16; 123456789012345; 1234567890123456
    ' expect:  .00001  .000000000000001  1E-16  123456789012345  1.23456789012346E+15 
    Print 1E+300 * 10; 123456789 * 10; -1.5E-20; 2.5E+15
    ' expect:  1E+301  1234567890 -1.5E-20  2.5E+15 
    Dim f As Single, g As Single
    f = 16777217
    g = 0.1
    Print f; g * 3; CDbl(g)
    ' expect:  1.677722E+7  .3  .100000001490116 
End Sub
