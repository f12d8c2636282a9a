' String built-ins against Python's string operations (positions counted from 1).
' Written by tests/data/make_builtin_programs.py.
Sub Main
    Dim s As String, p As String
    s = "Basic Strings": Print Len(s)
    Print Left(s, 5) & "|" & Right(s, 7) & "|" & Mid(s, 7, 3) & "|" & Mid(s, 7)
    Print InStr(s, "i"); InStr(5, s, "i"); InStr(s, "x"); InStr(s, "")
    Print LCase(s) & "|" & UCase(s)
    p = "  pad  ": Print "[" & LTrim(p) & "][" & RTrim(p) & "][" & Trim(p) & "]"
    Print "[" & Space(3) & "]" & String(4, "ab") & String(2, 65)
    Print Asc("a"); Asc(s); Chr(72) & Chr(105)
    Print StrComp("abc", "abd", 0); StrComp("b", "a", 0); StrComp("x", "x", 0)
    Mid(s, 7, 3) = "XYZ": Print s
    s = "Basic Strings": Mid(s, 7) = "Q": Print s
End Sub
' expect:  13 
' expect: Basic|Strings|Str|Strings
' expect:  4  10  0  1 
' expect: basic strings|BASIC STRINGS
' expect: [pad  ][  pad][pad]
' expect: [   ]aaaaAA
' expect:  97  66 Hi
' expect: -1  1  0 
' expect: Basic XYZings
' expect: Basic Qtrings
