' Numbers made text by CStr, by & and by every Variant that becomes a String take the
' same digits as Print and Str: no leading zero before the point, no padded exponent
' (a Double's or a converted Single's), and Currency without trailing zeros.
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
End Sub
