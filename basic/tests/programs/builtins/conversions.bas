' Conversions and type tests: CCur, CInt and CLng round halves to even (Python's decimal),
' Str and CSng text has the digits printf gives, VarType, IsNumeric, IsDate and date text.
' Written by tests/data/make_builtin_programs.py.
Sub Main
    Dim v As Variant, c As Currency
    c = CCur(1.03125): Print CStr(c)
    c = CCur(1.09375): Print CStr(c)
    c = CCur(-2.03125): Print CStr(c)
    c = CCur(123456.78125): Print CStr(c)
    Print CInt(2.5); CLng(2.5)
    Print CInt(3.5); CLng(3.5)
    Print CInt(-2.5); CLng(-2.5)
    Print CInt(0.5); CLng(0.5)
    Print "[" & Str(0.1) & "]"
    Print CStr(CDbl("0.1") = 0.1)
    Print "[" & Str(0.3333333333333333) & "]"
    Print CStr(CDbl("0.3333333333333333") = 0.3333333333333333)
    Print "[" & Str(-1e-05) & "]"
    Print CStr(CDbl("-1e-05") = -1e-05)
    Print "[" & Str(123456789012.5) & "]"
    Print CStr(CDbl("123456789012.5") = 123456789012.5)
    Print "[" & Str(1.5e+300) & "]"
    Print CStr(CDbl("1.5e+300") = 1.5e+300)
    Print "[" & Str(CSng(0.1)) & "]"
    Print "[" & Str(CSng(0.3333333333333333)) & "]"
    Print "[" & Str(CSng(300000000.0)) & "]"
    Print "[" & Str(CSng(-2.5e-07)) & "]"
    v = Empty: Print VarType(v)
    v = Null: Print VarType(v)
    v = CInt(1): Print VarType(v)
    v = CLng(1): Print VarType(v)
    v = CSng(1): Print VarType(v)
    v = CDbl(1): Print VarType(v)
    v = CCur(1): Print VarType(v)
    v = CVDate(1): Print VarType(v)
    v = "s": Print VarType(v)
    v = CVar(2): Print VarType(v)
    Print IsNumeric("12")
    Print IsNumeric(" -1.5e3 ")
    Print IsNumeric("1d2")
    Print IsNumeric("1,000")
    Print IsNumeric("abc")
    Print IsNumeric("&H10")
    v = Empty: Print IsNumeric(v); IsEmpty(v); IsNull(v)
    Print IsDate("1/2/95"); IsDate("Jan 5, 1995"); IsDate("13/13/95"); IsDate(2.5)
    v = "1/2/95 10:30": v = CVDate(v): Print Year(v); Month(v); Day(v); Hour(v); Minute(v)
    v = DateValue("Jan 5, 1995 10:30"): Print CLng(v); CDbl(TimeValue("1/2/95 18:00"))
End Sub
' expect: 1.0312
' expect: 1.0938
' expect: -2.0312
' expect: 123456.7812
' expect:  2  2 
' expect:  4  4 
' expect: -2 -2 
' expect:  0  0 
' expect: [ .1]
' expect: -1
' expect: [ .333333333333333]
' expect: -1
' expect: [-.00001]
' expect: -1
' expect: [ 123456789012.5]
' expect: -1
' expect: [ 1.5E+300]
' expect: -1
' expect: [ .1]
' expect: [ .3333333]
' expect: [ 3E+08]
' expect: [-2.5E-07]
' expect:  0 
' expect:  1 
' expect:  2 
' expect:  3 
' expect:  4 
' expect:  5 
' expect:  6 
' expect:  7 
' expect:  8 
' expect:  2 
' expect: -1 
' expect: -1 
' expect: -1 
' expect:  0 
' expect:  0 
' expect:  0 
' expect: -1 -1  0 
' expect: -1 -1  0  0 
' expect:  1995  1  2  10  30 
' expect:  34704  .75 
