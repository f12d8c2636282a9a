' Numbers made text by CStr, by & and by every Variant that becomes a String take the
' same digits as Print and Str: no leading zero before the point, no padded exponent,
' and Currency without trailing zeros. Print and Str put a blank before a number that is
' not negative (Str not before Currency); only Str pads a Single's exponent to two digits.

' One line per value: Print, Str, CStr and &.
Sub ShowSingle(x As Single)
    Print x; "|"; Str(x); "|"; CStr(x); "|"; "" & x
End Sub

Sub ShowDouble(x As Double)
    Print x; "|"; Str(x); "|"; CStr(x); "|"; "" & x
End Sub

Sub ShowCurrency(x As Currency)
    Print x; "|"; Str(x); "|"; CStr(x); "|"; "" & x
End Sub

Sub ShowVariant(x As Variant)
    Print x; "|"; Str(x); "|"; CStr(x); "|"; "" & x
End Sub

Sub Main
    Dim d As Double, s As Single, c As Currency, v As Variant, t As String
    Print CStr(0.25); "|"; CStr(-0.25); "|"; CStr(0.00001); "|"; CStr(CSng(1E+8)); "|"; CStr(CCur(0.5))
    ' expect: .25|-.25|.00001|1E+8|.5
    d = 0.25: s = -1.5E-20: c = -0.25
    Print "a" & d; "|"; "b" & s; "|"; "c" & c; "|"; d & ""
    ' expect: a.25|b-1.5E-20|c-.25|.25
    v = 1E+20: t = v
    Print t; "|"; CStr(v); "|"; v & "|"; CStr(123456789012345#); "|"; CStr(1234567890123456#)
    ' expect: 1E+20|1E+20|1E+20|123456789012345|1.23456789012346E+15
    v = CCur(1234.5): t = v
    Print t; "|"; CStr(CSng(2 / 3)); "|"; CStr(1 / 3); "|"; CStr(CCur(-0.0001))
    ' expect: 1234.5|.6666667|.3333333|-.0001
    Print Str(0.25); "|"; Str(CSng(1E+8)); "|"; CStr(-0#); "|"; CStr(100#)
    ' expect:  .25| 1E+08|0|100
    ShowSingle 1.5
    ' expect:  1.5 | 1.5|1.5|1.5
    ShowSingle -2.25
    ' expect: -2.25 |-2.25|-2.25|-2.25
    ShowSingle 0.5
    ' expect:  .5 | .5|.5|.5
    ShowSingle 1E+8
    ' expect:  1E+8 | 1E+08|1E+8|1E+8
    ShowSingle 12345678
    ' expect:  1.234568E+7 | 1.234568E+07|1.234568E+7|1.234568E+7
    ShowSingle 1234567
    ' expect:  1234567 | 1234567|1234567|1234567
    ShowSingle 3E+38
    ' expect:  3E+38 | 3E+38|3E+38|3E+38
    ShowSingle 0.00001
    ' expect:  .00001 | .00001|.00001|.00001
    ShowSingle 1E-8
    ' expect:  1E-8 | 1E-08|1E-8|1E-8
    ShowSingle -1.5E-20
    ' expect: -1.5E-20 |-1.5E-20|-1.5E-20|-1.5E-20
    ShowDouble 0.25
    ' expect:  .25 | .25|.25|.25
    ShowDouble -2.5
    ' expect: -2.5 |-2.5|-2.5|-2.5
    ShowDouble 1E+14
    ' expect:  100000000000000 | 100000000000000|100000000000000|100000000000000
    ShowDouble 1E+15
    ' expect:  1E+15 | 1E+15|1E+15|1E+15
    ShowDouble 1234567890123456#
    ' expect:  1.23456789012346E+15 | 1.23456789012346E+15|1.23456789012346E+15|1.23456789012346E+15
    ShowDouble 1E+100
    ' expect:  1E+100 | 1E+100|1E+100|1E+100
    ShowDouble -1E-9
    ' expect: -.000000001 |-.000000001|-.000000001|-.000000001
    ShowDouble 1.5E-20
    ' expect:  1.5E-20 | 1.5E-20|1.5E-20|1.5E-20
    ShowCurrency 0.5
    ' expect:  .5 |.5|.5|.5
    ShowCurrency -0.25
    ' expect: -.25 |-.25|-.25|-.25
    ShowCurrency 1234.5678
    ' expect:  1234.5678 |1234.5678|1234.5678|1234.5678
    ShowCurrency 100
    ' expect:  100 |100|100|100
    ShowCurrency 0
    ' expect:  0 |0|0|0
    ShowVariant CSng(1E+8)
    ' expect:  1E+8 | 1E+08|1E+8|1E+8
    ShowVariant CSng(-5E-10)
    ' expect: -5E-10 |-5E-10|-5E-10|-5E-10
    ShowVariant 0.75
    ' expect:  .75 | .75|.75|.75
    ShowVariant CCur(-0.5)
    ' expect: -.5 |-.5|-.5|-.5
    ' A file takes the same texts: Print # as Print, Write # without the blanks.
    Dim line1 As String, line2 As String
    Open "numbers.txt" For Output As #1
    Print #1, CSng(1E+8); CSng(-1E-8); 1E+20; CCur(0.5)
    Write #1, CSng(1E+8), CSng(-1E-8), 0.25, CCur(-0.5)
    Close #1
    Open "numbers.txt" For Input As #1
    Line Input #1, line1
    Line Input #1, line2
    Close #1
    Print "[" & line1 & "]"; "[" & line2 & "]"
    ' expect: [ 1E+8 -1E-8  1E+20  .5 ][1E+8,-1E-8,.25,-.5]
End Sub
