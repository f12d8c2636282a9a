' FOR over a Variant counter: the common type of start, limit and step, negative and
' fractional steps, a loop that runs no time, and a Date counter stepped by days.
Sub Main
    Dim v As Variant, total As Variant, s As String
    For v = 1 To 5
        total = total + v
    Next v
    Print CStr(total) + " " + CStr(v) + " " + CStr(VarType(v))
    s = ""
    For v = 3 To 1 Step -1
        s = s + CStr(v)
    Next
    Print s
    s = ""
    For v = 0 To 1 Step 0.25
        s = s + CStr(v) + ";"
    Next
    Print s + " " + CStr(VarType(v))
    s = "none"
    For v = 5 To 1
        s = "ran"
    Next
    Print s + " " + CStr(v)
    s = ""
    For v = CLng(1) To 3
        s = s + CStr(VarType(v))
    Next
    Print s
    s = ""
    For v = CVDate(36526) To CVDate(36528)
        s = s + CStr(CDbl(v)) + " "
    Next
    Print s + CStr(VarType(v))
End Sub
' expect: 15 6 2
' expect: 321
' expect: 0;.25;.5;.75;1; 5
' expect: none 5
' expect: 333
' expect: 36526 36527 36528 7
