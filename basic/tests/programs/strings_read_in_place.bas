' Built-ins that only read their String arguments, given String variables, array elements
' and record members: each reads the right text, empty and long texts included, the same
' variable given twice and texts changed between calls; InStr and StrComp of Strings keep
' the results of their Variant forms, and Variant and Null arguments keep theirs.
Type Entry
    title As String
    code As String * 3
End Type

Function Start(s As String) As String
    Start = Left$(s, 2)
End Function

Sub Main
    Dim s As String, e As String, whole As String, i As Long, p As Long, q As Long, total As Long
    Dim items(1 To 3) As String
    Dim rec As Entry
    Dim recs(1 To 2) As Entry
    Dim v As Variant
    s = "  Alpha,beta,Gamma  "
    items(1) = "42.5abc"
    items(2) = "x1,y22,z333"
    items(3) = "123"
    rec.title = "Name;Field"
    rec.code = "ab"
    recs(2).title = "abcabc"
    Print CStr(InStr(s, ",")) & " " & CStr(InStr(9, s, ",")) & " " & CStr(InStr(s, "q")) & " " & _
        CStr(InStr(1, s, "BETA", 1)) & " " & CStr(InStr(1, s, "BETA", 0)) & " " & CStr(VarType(InStr(s, ",")))
    ' expect: 8 13 0 9 0 3
    Print CStr(InStr(items(2), ",")) & " " & CStr(InStr(4, items(2), items(2))) & " " & _
        CStr(InStr(items(2), items(2))) & " " & CStr(InStr(rec.title, ";")) & " " & _
        CStr(InStr(2, recs(2).title, "abc")) & " " & CStr(InStr(rec.code, " "))
    ' expect: 3 0 1 5 4 3
    Print CStr(InStr(e, "a")) & " " & CStr(InStr(s, e)) & " " & CStr(InStr(5, s, e)) & " " & _
        CStr(InStr(e, e)) & " " & CStr(InStr(30, s, ",")) & " " & CStr(InStr(20, s, e))
    ' expect: 0 1 5 0 0 20
    Print UCase$(items(2)) & "|" & LCase$(rec.title) & "|" & Trim$(s) & "|" & LTrim$(s) & "|" & RTrim$(s) & "|"
    ' expect: X1,Y22,Z333|name;field|Alpha,beta,Gamma|Alpha,beta,Gamma  |  Alpha,beta,Gamma|
    Print Mid$(rec.title, 6) & " " & Mid$(items(2), 4, 3) & " " & Left$(recs(2).title, 4) & " " & _
        Right$(items(2), 4) & " " & Start(rec.title) & " " & Mid$(e, 1) & "|" & Left$(e, 3) & "|"
    ' expect: Field y22 abca z333 Na ||
    Print Len(s); Len(e); Len(items(2)); Len(rec.title); Len(rec.code); Asc(recs(2).title); Val(items(1)); _
        CLng(items(3)) + 1; CDbl(items(1) = "42.5abc"); CStr(items(3)) & "!"
    ' expect:  20  0  11  10  3  97  42.5  124 -1 123!
    Print StrComp(s, s); StrComp(items(2), rec.title); StrComp(rec.title, "name;field", 1); _
        (items(2) = items(2)); (rec.title < s); (recs(2).title > items(3))
    ' expect:  0  1  0 -1  0 -1 
    Print VarType(StrComp(s, s)); StrComp(e, items(3)); StrComp(items(3), e); StrComp(e, e, 1); StrComp("b", "B", 1)
    ' expect:  2 -1  1  0  0 
    ' A long line walked field by field, as a parser does.
    For i = 1 To 2000
        whole = whole & "k" & CStr(i) & ","
    Next
    p = 1
    Do
        q = InStr(p, whole, ",")
        If q = 0 Then Exit Do
        total = total + CLng(Mid$(whole, p + 1, q - p - 1))
        p = q + 1
    Loop
    Print total; Len(whole); InStr(whole, "k2000,"); Left$(whole, 6); " "; Right$(whole, 6)
    ' expect:  2001000  10893  10888 k1,k2, k2000,
    ' A text changed between calls is read as it is at each.
    e = "abc"
    i = InStr(e, "c")
    e = "cab"
    Print i; InStr(e, "c"); InStr(e, e)
    ' expect:  3  1  1 
    v = Null
    If IsNull(InStr(v, "a")) And IsNull(StrComp(v, s)) Then Print "null"
    ' expect: null
    v = 123
    Print InStr(v, "2"); InStr("a2", v)
    ' expect:  2  0 
    On Error Resume Next
    i = 7
    i = InStr(0, s, ",")
    Print Str(Err) & Str(i)
    ' expect:  5 7
    Err = 0
    i = StrComp(s, s, 3)
    Print Str(Err) & Str(i)
    ' expect:  5 7
End Sub
