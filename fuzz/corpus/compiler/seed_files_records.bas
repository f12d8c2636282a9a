' Get and Put: every value type through a Binary file, String and Long records through a
' Random file, and the positions Seek and Loc report.
Sub Main
    Dim i As Integer, l As Long, f As Single, d As Double, c As Currency, s As String, v As Variant
    Open "put.bin" For Binary As #1
    i = -2: Put #1, , i
    l = 100000: Put #1, , l
    f = 1.5: Put #1, , f
    d = -0.125: Put #1, , d
    c = 12.3456: Put #1, , c
    s = "abc": Put #1, , s
    v = CLng(7): Put #1, , v
    v = "hi": Put #1, , v
    v = 2.5: Put #1, , v
    v = CVDate(36526.5): Put #1, , v
    Print CStr(Lof(1)) + " " + CStr(Seek(1)) + " " + CStr(Loc(1))

    i = 0: l = 0: f = 0: d = 0: c = 0: s = "xy": v = Empty
    Get #1, 1, i
    Get #1, , l
    Get #1, , f
    Get #1, , d
    Get #1, , c
    Print CStr(i) + " " + CStr(l) + " " + CStr(f) + " " + CStr(d) + " " + CStr(c)
    Get #1, , s
    Print s
    s = "x"
    Get #1, , s
    Print s
    Get #1, , v
    Print CStr(VarType(v)) + " " + CStr(v)
    Get #1, , v
    Print CStr(VarType(v)) + " " + v
    Get #1, , v
    Print CStr(VarType(v)) + " " + CStr(v)
    Get #1, , v
    Print CStr(VarType(v)) + " " + CStr(CDbl(v))
    Close #1

    Dim n As Integer
    n = FreeFile
    Open "rec.bin" For Random As n Len = 16
    s = "hello world": Put n, 1, s
    l = 7: Put #n, 3, l
    Print CStr(Lof(n)) + " " + CStr(Seek(n)) + " " + CStr(Loc(n))
    Get #n, 3, l
    Print CStr(l)
    Get #n, 2, l
    Print CStr(l)
    s = ""
    Get #n, 1, s
    Print s
    Print CStr(Seek(n)) + " " + CStr(Loc(n))
    l = 5
    Get #n, 9, l
    Print CStr(l)
    Close n
End Sub
' file: put.bin put-binary.bin
' file: rec.bin put-random-program.bin
' expect: 61 62 61
' expect: -2 100000 1.5 -.125 12.3456
' expect: ab
' expect: c
' expect: 3 7
' expect: 8 hi
' expect: 5 2.5
' expect: 7 36526.5
' expect: 48 4 3
' expect: 7
' expect: 0
' expect: hello world
' expect: 2 1
' expect: 0
