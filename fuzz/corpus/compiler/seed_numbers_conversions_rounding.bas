' Conversion functions and their rounding: CInt and CLng (and assignment) round halves
' to even, Int rounds down, Fix cuts toward zero; CSng keeps 7 digits, CDbl 15.
Sub Main
    Print CInt(0.5); CInt(1.5); CInt(2.5); CInt(-0.5); CInt(-1.5); CLng(1234567.5)
    ' expect:  0  2  2  0 -2  1234568 
    Dim i As Integer
    i = 2.5: Print i
    ' expect:  2 
    i = 3.5: Print i
    ' expect:  4 
    Print Int(-2.5); Fix(-2.5); CInt(-2.5); Int(2.7); Fix(2.7); CInt(2.7)
    ' expect: -3 -2 -2  2  2  3 
    Print CSng(1.1); CDbl(CSng(1.1)); CDbl("2.5") * 2; CSng("1e3")
    ' expect:  1.1  1.10000002384186  5  1000 
    Print CStr(123.456); " "; CStr(-0.5); " "; CStr(1E+15); " "; CStr(1E+14)
    ' expect: 123.456 -.5 1E+15 100000000000000
    Print CStr(CSng(1234567)); " "; CStr(CSng(12345678)); " "; Str(CSng(12345678))
    ' expect: 1234567 1.234568E+7  1.234568E+07
    Print CCur("1.00005"); CCur("1.23455"); CCur("-1.00005"); CCur(1.03125)
    ' expect:  1.0001  1.2346 -1.0001  1.0312 
    Print CInt("  42 "); CLng("-7"); CDbl("1d2"); CLng(#1/2/1900#)
    ' expect:  42 -7  100  3 
End Sub
