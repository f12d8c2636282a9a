' Text work's short cuts keep their results: a Variant stored into a String variable
' (Format's result, a Variant holding text, a number or Null), a String given for a
' Variant parameter by reference again and again (a picture in a loop, a procedure that
' changes its argument), pictures changed between calls, a faulty one included, and the
' case of texts with and without characters past ASCII.
Dim seen As String

Sub Grow(v As Variant)
    seen = seen & v & ","
    v = v & "+"
End Sub

Sub MakeNumber(v As Variant)
    seen = seen & TypeName(v) & ","
    v = Len(v)
End Sub

Function Shown(v As Variant) As String
    Shown = TypeName(v) & ":" & v
End Function

Sub Main
    Dim s As String, t As String, v As Variant, i As Integer, line As String
    ' A String variable takes Format's text, shorter and longer than it held before.
    s = "a longer text than any number here"
    For i = 1 To 4
        s = Format(i * 250.125, "0.00")
        line = line & s & "|"
    Next
    s = Format(-3, "0.00")
    Print line & s & "|" & Len(s)
    ' expect: 250.13|500.25|750.38|1000.50|-3.00|5
    ' Pictures changed between calls, sections and a faulty picture among them.
    Print Format(1234.5, "#,##0.0") & " " & Format(-2, "0;(0)") & " " & Format(0, "0;(0);zero") & " " & _
        Format(1234.5, "0.00") & " " & Format(0.5, "0%")
    ' expect: 1,234.5 (2) zero 1234.50 50%
    On Error Resume Next
    s = "kept"
    s = Format(1, "0E0")
    Print Err; s; " "; Format(2.5, "0E0"); " "; Err; " "; Format(2.5, "0.0")
    ' expect:  5 kept 0  5 2.5
    Err = 0
    On Error GoTo 0
    ' Variants of each kind stored into a String.
    v = "text"
    s = v
    t = s
    v = ""
    s = v
    Print t & "|" & s & "|" & Len(s)
    ' expect: text||0
    v = 12.5
    s = v
    v = Empty
    t = v
    Print s & "|" & t & "|" & Len(t)
    ' expect: 12.5||0
    On Error Resume Next
    v = Null
    s = "before"
    s = v
    Print Err; s
    ' expect:  94 before
    On Error GoTo 0
    ' The same text given by reference on each pass starts afresh, whatever the callee did.
    line = ""
    For i = 1 To 3
        Grow "ab"
        MakeNumber "abc"
        line = line & Shown("xy") & " "
    Next
    v = "ab"
    Grow v
    Grow v
    Print line & v & " " & seen
    ' expect: String:xy String:xy String:xy ab++ ab,String,ab,String,ab,String,ab,ab+,
    line = ""
    For i = 1 To 3
        v = "cd"
        Grow v
        line = line & v & " " & Format(i, "0.0") & " "
    Next
    Print line
    ' expect: cd+ 1.0 cd+ 2.0 cd+ 3.0 
    s = "Mixed Case 1 z" & Chr(233)
    Print UCase$("a") & UCase$(Left$(s, 5)) & LCase$(Left$(s, 14)) & " " & Asc(Right$(UCase$(s), 1)) & " " & _
        Asc(LCase$(Chr(201))) & " " & UCase(Null & "q") & LCase(Mid$(s, 7, 4))
    ' expect: AMIXEDmixed case 1 z 201 233 Qcase
End Sub
