' String built-ins beyond the basic ones: Like against fnmatch, GetField and SetField
' against re.split, LSet and RSet against ljust and rjust, Null propagation of the Variant
' forms, InStr and StrComp without case. Written by tests/data/make_builtin_programs.py.
Sub Main
    Dim s As String, v As Variant, f As String * 5
    Print "abc" Like "a*"
    Print "abc" Like "a?c"
    Print "abc" Like "a?"
    Print "abc" Like "[a-c]bc"
    Print "xbc" Like "[!a-c]bc"
    Print "ABC" Like "abc"
    Print "a*c" Like "a[*]c"
    Print "" Like "*"
    Print "[" & GetField("a,,c", 2, ",") & "]"
    Print "[" & GetField("a,,c", 3, ",") & "]"
    Print "[" & GetField("a,,c", 4, ",") & "]"
    Print "[" & GetField("x;y,z", 2, ",;") & "]"
    Print "[" & GetField("one two", 1, " ") & "]"
    Print "[" & SetField("a", 3, "x", ",;") & "]"
    Print "[" & SetField("a,bb,c", 2, "X", ",") & "]"
    Print "[" & SetField("a;b", 1, "", ";") & "]"
    Print "[" & SetField("", 2, "z", ",") & "]"
    s = "12345": LSet s = "ab": Print "[" & s & "]"
    s = "12345": RSet s = "ab": Print "[" & s & "]"
    v = "12345": RSet v = "ab": Print "[" & v & "]"
    LSet f = "ab": Print "[" & f & "]"
    RSet f = "ab": Print "[" & f & "]"
    s = "12345": LSet s = "abcdefgh": Print "[" & s & "]"
    s = "12345": RSet s = "abcdefgh": Print "[" & s & "]"
    v = "12345": RSet v = "abcdefgh": Print "[" & v & "]"
    LSet f = "abcdefgh": Print "[" & f & "]"
    RSet f = "abcdefgh": Print "[" & f & "]"
    f = "abcde": Mid(f, 2, 2) = "XYZ": Mid(f, 5) = "QR": Print f
    Print InStr(1, "aBc", "b", 1); InStr(1, "aBc", "b", 0); InStr(3, "abc", ""); InStr(4, "abc", "")
    Print StrComp("a", "B", 1); StrComp("a", "B", 0); StrComp("ABC", "abc", 1)
    v = Null: Print IsNull(Left(v, 1)); IsNull(Mid(v, 2)); IsNull(UCase(v)); IsNull(Trim(v)); IsNull(StrComp(v, "a"))
    v = Null: Print IsNull(InStr(v, "a")); IsNull(Len(v))
    v = 12345: Print Len(v); Left(v, 2)
    s = "abc": Mid(s, 2) = "wxyz": Print s
    v = 100: Mid(v, 2, 1) = "5": Print v
    Print "[" & Trim(Chr(9) & " x ") & "]"
    Print String(3, "xyz") & String(2, 321)
    Print Asc(Chr(200)); Len(Space(0)); UCase("mixed Case 1")
End Sub
' expect: -1 
' expect: -1 
' expect:  0 
' expect: -1 
' expect: -1 
' expect:  0 
' expect: -1 
' expect: -1 
' expect: []
' expect: [c]
' expect: []
' expect: [y]
' expect: [one]
' expect: [a,,x]
' expect: [a,X,c]
' expect: [;b]
' expect: [,z]
' expect: [ab   ]
' expect: [   ab]
' expect: [   ab]
' expect: [ab   ]
' expect: [   ab]
' expect: [abcde]
' expect: [abcde]
' expect: [abcde]
' expect: [abcde]
' expect: [abcde]
' expect: aXYdQ
' expect:  2  0  3  0 
' expect: -1  1  0 
' expect: -1 -1 -1 -1 -1 
' expect: -1 -1 
' expect:  5 12
' expect: awx
' expect: 150
' expect: [	 x]
' expect: xxxAA
' expect:  200  0 MIXED CASE 1
