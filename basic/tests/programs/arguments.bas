' Arguments: by reference, a parenthesised argument passed as a value, an optional Variant
' that IsMissing recognises, and built-ins whose form follows their arguments.
Sub Bump(n As Integer)
    n = n + 1
End Sub

Sub Twice(a As Integer, b As Integer)
    a = a * 2
    b = b * 2
End Sub

Function Describe(Optional v) As String
    If IsMissing(v) Then Describe = "missing" Else Describe = "given " & v
End Function

Sub Main
    Dim s As String, k As Integer, m As Integer
    s = "Hello World"
    Print Str(Len(s)) & " " & Left(s, 5) & "|" & Right$(s, 5) & "|" & UCase(s) & "|" & LCase$(Mid(s, 7))
    ' expect:  11 Hello|World|HELLO WORLD|world
    k = 1
    Bump k
    Bump (k)
    Call Bump((k))
    Print Str(k)
    ' expect:  2
    m = 3
    Twice (k), m
    Print Str(k) & Str(m)
    ' expect:  2 6
    Print Str(7 / 2) & Str(7 \ 2) & Str(InStr(s, "o")) & Str(InStr(6, s, "o")) & Str(InStr(s, "x"))
    ' expect:  3.5 3 5 8 0
    Print Str(InStr(1, "ABC", "b", 1)) & Str(InStr(1, "ABC", "b", 0)) & Str(StrComp("a", "B", 1))
    ' expect:  2 0-1
    Print Describe() & ", " & Describe(5)
    ' expect: missing, given 5
End Sub
