' Type characters on variables, literals and functions, DefType letter ranges, and the
' Variant that an undeclared name without them becomes.
DefLng L
DefStr S

Function Half!(n As Integer)
    Half = n / 2
End Function

Sub Main
    a% = 5: b& = 70000: c! = 1.5: d# = 2.25: e@ = 3.1416: f$ = "text"
    Print VarType(a%); VarType(b&); VarType(c!); VarType(d#); VarType(e@); VarType(f$)
    ' expect:  2  3  4  5  6  8 
    Print VarType(5%); VarType(5&); VarType(5!); VarType(5.0#); VarType(5@); VarType(5.5)
    ' expect:  2  3  4  5  6  5 
    Print VarType(32767); VarType(32768); VarType(2147483648); VarType(&HFFFF); VarType(&H10000)
    ' expect:  2  3  5  2  3 
    Print &HFFFF; &H10000; &O17; &HFF&
    ' expect: -1  65536  15  255 
    lcount = 100000: sname = "x"
    Print VarType(lcount); VarType(sname); VarType(other)
    ' expect:  3  8  0 
    Print Half(5); VarType(Half(5))
    ' expect:  2.5  4 
    Print a% * b&; e@ * 2; f$ & a%
    ' expect:  350000  6.2832 text5
End Sub
