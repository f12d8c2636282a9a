' Joins of three and more Strings (a & b & c) build their text in one temporary and hand
' it to the variable they are stored in: the value must be what joining two at a time
' gives, whatever reads the same variables, on every kind of target, and a join past
' 32,767 characters fails leaving its target as it was.
Type Entry
    Id As Long
    Label As String
End Type

Dim kept As String

Function Inner(z As String) As String
    Inner = "x" & z & "y"
End Function

Function Echo(s As String) As String
    Echo = s
    s = "changed"
End Function

Sub Extend(target As String, piece As String)
    target = "<" & target & piece & ">"
End Sub

' A long text built by `s = s & ...`: the joins after the first run without s's text and
' the store appends them to s, so each part must read s as it was before the statement,
' and an error part way leaves s as it was.
Function BuiltInPlace() As String
    Dim s As String, i As Long, n As Long, before As Long
    s = String$(300, "-")
    For i = 1 To 600
        s = s & "k" & CStr(i * 7 + 3) & ","
    Next
    BuiltInPlace = Len(s) & Mid$(s, 299, 8) & Right$(s, 6)
    s = String$(260, "s")
    s = s & "|" & s & "."
    BuiltInPlace = BuiltInPlace & " " & Len(s) & Mid$(s, 259, 5) & Right$(s, 2)
    On Error Resume Next
    n = 100000
    before = Len(s)
    s = s & "k" & CStr(n * n) & ","
    BuiltInPlace = BuiltInPlace & " e" & Err & " " & (Len(s) - before)
    Err = 0
    s = String$(32760, "z")
    s = s & "k" & CStr(12345) & ","
    BuiltInPlace = BuiltInPlace & " e" & Err & " " & Len(s)
    s = String$(32763, "z")
    s = s & "k" & CStr(12345) & ","
    BuiltInPlace = BuiltInPlace & " e" & Err & " " & Len(s) & Right$(s, 3)
    Err = 0
    s = "a" & "b" & CStr(n)
    BuiltInPlace = BuiltInPlace & " " & s
End Function

Function TooLong(s As String) As String
    On Error GoTo Refused
    s = s & "a" & s
    TooLong = "joined"
    Exit Function
Refused:
    TooLong = "error" & Str(Err)
    Resume Done
Done:
End Function

Sub Main
    Dim s As String, t As String, u As String, e As String, i As Long, a As String, b As String
    For i = 1 To 300
        s = s & "k" & CStr(i) & ","
    Next
    Print Len(s); Left$(s, 9); Right$(s, 10)
    ' expect:  1392 k1,k2,k3,k299,k300,
    s = "ab"
    s = s & "x" & s
    t = "<" & s & s & ">"
    Print s; " "; t
    ' expect: abxab <abxababxab>
    u = s
    s = s & "1" & "2" & "3"
    Print s; " "; u
    ' expect: abxab123 abxab
    e = ""
    For i = 1 To 3
        a = "a" & CStr(i) & "-"
        b = a & "b" & a
        u = u & a & b
    Next
    Print u
    ' expect: abxaba1-a1-ba1-a2-a2-ba2-a3-a3-ba3-
    Print "" & e & "" & e & "|"; Len(e & e & e); "|"
    ' expect: | 0 |
    s = "q" & Inner("m" & "n" & CStr(7)) & "r"
    Print s
    ' expect: qxmn7yr
    t = "p"
    Print Echo(t & "1" & "2"); " "; t
    ' expect: p12 p
    Extend t, "z"
    Extend t, "w"
    Print t
    ' expect: <<pz>w>
    kept = "g"
    kept = kept & kept & kept & "."
    Print kept
    ' expect: ggg.
    Dim f As String * 5, names(1 To 3) As String, r As Entry, table(1 To 2) As Entry
    f = "ab" & CStr(9) & "cdefgh"
    Print "["; f; "]"
    ' expect: [ab9cd]
    names(1) = "n"
    names(2) = names(1) & "-" & names(1) & "-" & names(1)
    r.Label = names(2) & "/" & names(1)
    table(2).Label = "<" & r.Label & ">"
    table(1).Label = table(2).Label & table(2).Label & "!"
    Print names(2); " "; r.Label; " "; table(1).Label
    ' expect: n-n-n n-n-n/n <n-n-n/n><n-n-n/n>!
    ' A long text joined again and again: the block its last value left is written again,
    ' while the join still reads that value, and a join that reads its own target.
    s = String$(300, "a")
    t = ""
    For i = 1 To 200
        s = s & CStr(i) & Left$(s, 2) & ","
        t = s & "|" & t
        If Len(t) > 2000 Then t = Right$(t, 500) & ""
    Next
    Print Len(s); Right$(s, 12); Len(t); Left$(t, 8); Right$(t, 6)
    ' expect:  1392 199aa,200aa, 500 aaaaaaaaa1aa,|
    s = String$(20000, "z")
    Print TooLong(s); Len(s); "."
    ' expect: error 14 20000 .
    kept = String$(256, "m")
    For i = 1 To 3
        kept = kept & CStr(i) & "."
    Next
    Print Len(kept); Right$(kept, 6)
    ' expect:  262 1.2.3.
    Print BuiltInPlace()
    ' expect: 3745--k10,k1k4203, 522ss|sss. e6 0 e0 32767 e14 32763zzz ab100000
End Sub
