' Conversion and math built-ins against Python's round (halves to even), math and
' two's-complement Hex and Oct. Written by tests/data/make_builtin_programs.py.
Sub Main
    Print CInt(2.5); CLng(2.5 * 3)
    Print CInt(3.5); CLng(3.5 * 3)
    Print CInt(-2.5); CLng(-2.5 * 3)
    Print CInt(-3.5); CLng(-3.5 * 3)
    Print CInt(0.5); CLng(0.5 * 3)
    Print CInt(1.5); CLng(1.5 * 3)
    Print CInt(32767.4); CLng(32767.4 * 3)
    Print CInt(-32768.4); CLng(-32768.4 * 3)
    Print Fix(2.7); Int(2.7); Sgn(2.7); Abs(CInt(Fix(2.7)))
    Print Fix(-2.7); Int(-2.7); Sgn(-2.7); Abs(CInt(Fix(-2.7)))
    Print Fix(-2.5); Int(-2.5); Sgn(-2.5); Abs(CInt(Fix(-2.5)))
    Print Fix(0.3); Int(0.3); Sgn(0.3); Abs(CInt(Fix(0.3)))
    Print Fix(-0.3); Int(-0.3); Sgn(-0.3); Abs(CInt(Fix(-0.3)))
    i% = 0: Print Hex(i%) & " " & Oct(i%)
    i% = 255: Print Hex(i%) & " " & Oct(i%)
    i% = -1: Print Hex(i%) & " " & Oct(i%)
    i% = 32767: Print Hex(i%) & " " & Oct(i%)
    i% = -32768: Print Hex(i%) & " " & Oct(i%)
    l& = 65536: Print Hex(l&) & " " & Oct(l&)
    l& = -65536: Print Hex(l&) & " " & Oct(l&)
    l& = 2147483647: Print Hex(l&) & " " & Oct(l&)
    l& = -2147483648: Print Hex(l&) & " " & Oct(l&)
    Print CLng(Val("12")); CLng(CDbl("12"))
    Print CLng(Val("  -7  ")); CLng(CDbl("  -7  "))
    Print CLng(Val("1.5E3")); CLng(CDbl("1.5E3"))
    Print CLng(Val("2.5D2")); CLng(CDbl("2.5D2"))
    Print Format(Sqr(2.0), "0.000000")
    Print Format(Exp(1.5), "0.000000")
    Print Format(Log(10.0), "0.000000")
    Print Format(Atn(1.0), "0.000000")
End Sub
' expect:  2  8 
' expect:  4  10 
' expect: -2 -8 
' expect: -4 -10 
' expect:  0  2 
' expect:  2  4 
' expect:  32767  98302 
' expect: -32768 -98305 
' expect:  2  2  1  2 
' expect: -2 -3 -1  2 
' expect: -2 -3 -1  2 
' expect:  0  0  1  0 
' expect:  0 -1 -1  0 
' expect: 0 0
' expect: FF 377
' expect: FFFF 177777
' expect: 7FFF 77777
' expect: 8000 100000
' expect: 10000 200000
' expect: FFFF0000 37777600000
' expect: 7FFFFFFF 17777777777
' expect: 80000000 20000000000
' expect:  12  12 
' expect: -7 -7 
' expect:  1500  1500 
' expect:  250  250 
' expect: 1.414214
' expect: 4.481689
' expect: 2.302585
' expect: 0.785398
