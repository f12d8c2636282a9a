' The text of very large and very small numbers: Print, CStr and Str agree on digits,
' only Str pads a Single's exponent to two digits; Val reads Str's text back.
Sub Main
    Print CSng(1E+8); CStr(CSng(1E+8)); Str(CSng(1E+8)); CSng(1.5E-7); Str(CSng(1.5E-7)); 1E+100; Str(1E+100); CStr(-1E-100)
    ' expect:  1E+8 1E+8 1E+08 1.5E-7  1.5E-07 1E+100  1E+100-1E-100
    Print Val(Str(0.1)) = 0.1; Val(Str(-2.5E-20)) = -2.5E-20; Val(CStr(123456789)) = 123456789
    ' expect: -1 -1 -1 
End Sub
