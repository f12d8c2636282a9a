' Text work's short cuts keep their results: a Variant stored into a String variable
' (Format's result, a Variant holding text, a number or Null), a String given for a
' Variant parameter by reference again and again (a picture in a loop, a procedure that
' changes its argument), pictures changed between calls, a faulty one included, the
' case of texts with and without characters past ASCII, and numbers read from texts,
' plain digits and others, and Variant sums, differences and products of Doubles with
' Doubles, Integers and Longs, overflowing ones included.
Dim seen As String

Sub Grow(v As Variant)
    seen = seen & v & ","
    v = v & "+"
End Sub

Sub MakeNumber(v As Variant)
    seen = seen & VarType(v) & ","
    v = Len(v)
End Sub

Function Shown(v As Variant) As String
    Shown = VarType(v) & ":" & v
End Function

Sub Main
    Dim s As String, t As String, v As Variant, i As Integer, acc As String
    ' A String variable takes Format's text, shorter and longer than it held before.
    s = "a longer text than any number here"
    For i = 1 To 4
        s = Format(i * 250.125, "0.00")
        acc = acc & s & "|"
    Next
    s = Format(-3, "0.00")
    Print acc & s & "|" & Len(s)
    ' expect: 250.13|500.25|750.38|1000.50|-3.00|5
    ' Pictures changed between calls, sections and a faulty picture among them.
    Print Format(1234.5, "#,##0.0") & " " & Format(-2, "0;(0)") & " " & Format(0, "0;(0);nil") & " " & _
        Format(1234.5, "0.00") & " " & Format(0.5, "0%")
    ' expect: 1,234.5 (2) nil 1234.50 50%
    On Error Resume Next
    s = "kept"
    s = Format(1, "0E0")
    Print Err; s
    ' expect:  5 kept
    Err = 0
    s = Format(2.5, "0E0")
    t = Format(2.5, "0.0")
    Print Err; s; " "; t
    ' expect:  5 kept 2.5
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
    acc = ""
    For i = 1 To 3
        Grow "ab"
        MakeNumber "abc"
        acc = acc & Shown("xy") & " "
    Next
    v = "ab"
    Grow v
    Grow v
    Print acc & v & " " & seen
    ' expect: 8:xy 8:xy 8:xy ab++ ab,8,ab,8,ab,8,ab,ab+,
    acc = ""
    For i = 1 To 3
        v = "cd"
        Grow v
        acc = acc & v & " " & Format(i, "0.0") & " "
    Next
    Print acc
    ' expect: cd+ 1.0 cd+ 2.0 cd+ 3.0 
    s = "Mixed Case 1 z" & Chr(233)
    Print UCase$("a") & UCase$(Left$(s, 5)) & LCase$(Left$(s, 14)) & " " & Asc(Right$(UCase$(s), 1)) & " " & _
        Asc(LCase$(Chr(201))) & " " & UCase(Null & "q") & LCase(Mid$(s, 7, 4))
    ' expect: AMIXEDmixed case 1 z 201 233 Qcase
    ' A built-in's result handed on by reference again and again, longer and shorter.
    s = "abcdefghijklmnopqrstuvwxyz0123456789"
    acc = ""
    For i = 1 To 36 Step 5
        acc = acc & UCase$(Left$(s, i)) & "|" & InStr(Mid$(s, i), "z") & ","
    Next
    Print acc
    ' expect: A|26,ABCDEF|21,ABCDEFGHIJK|16,ABCDEFGHIJKLMNOP|11,ABCDEFGHIJKLMNOPQRSTU|6,ABCDEFGHIJKLMNOPQRSTUVWXYZ|1,ABCDEFGHIJKLMNOPQRSTUVWXYZ01234|0,ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789|0,
    acc = ""
    For i = 36 To 1 Step -7
        acc = acc & UCase$(Left$(s, i)) & "|" & InStr(Mid$(s, i), "z") & ","
    Next
    Print acc
    ' expect: ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789|0,ABCDEFGHIJKLMNOPQRSTUVWXYZ012|0,ABCDEFGHIJKLMNOPQRSTUV|5,ABCDEFGHIJKLMNO|12,ABCDEFGH|19,A|26,
    Dim texts(1 To 9) As String, n As Long
    texts(1) = "123": texts(2) = "-45": texts(3) = "007": texts(4) = "999999999"
    texts(5) = "1234567890": texts(6) = " 12": texts(7) = "12.5": texts(8) = "-0": texts(9) = "2.5"
    acc = ""
    For i = 1 To 9
        n = CLng(texts(i))
        acc = acc & n & ","
    Next
    Print acc; CInt(texts(1)) + CInt("-32768"); CInt(texts(3))
    ' expect: 123,-45,7,999999999,1234567890,12,12,0,2,-32645  7 
    On Error Resume Next
    texts(1) = "32768"
    i = 5
    i = CInt(texts(1))
    Print Err; i
    ' expect:  6  5 
    Err = 0
    texts(1) = "-"
    n = CLng(texts(1))
    Print Err
    ' expect:  13 
    Dim d As Variant, k As Variant, m As Variant, r As Variant
    d = 2.5: k = 3: m = 100000
    r = d * k + m - d
    Print r; VarType(r); VarType(k * d); VarType(m - d); VarType(d + d); k * d; m * d; d - m
    ' expect:  100005  5  5  5  5  7.5  250000 -99997.5 
    d = 1E+300
    r = d * d
    Print Err; VarType(r); r
    ' expect:  6  5  100005 
    ' A built-in's String result stored at once: the variable takes the result's text,
    ' also where the built-in read the variable itself, where the variable's old text is
    ' long, and where the next result comes through the same temporary.
    Dim lines As String, part As String, held As String
    lines = String$(300, "a") & "bcd"
    part = lines
    part = Mid$(part, 299, 4)
    held = part
    lines = UCase$(lines)
    lines = Right$(lines, 5)
    part = Left$(held, 2) & "|" & part
    Print part; " "; held; " "; lines; " "; Len(Mid$(part, 2)); Len(Space$(3))
    ' expect: aa|aabc aabc AABCD  6  3 
    For i = 1 To 3
        part = Mid$(String$(290, "x") & CStr(i), 290 - i)
        lines = lines & Len(part) & Right$(part, 2)
    Next
    Print lines
    ' expect: AABCD3x14x25x3
End Sub
