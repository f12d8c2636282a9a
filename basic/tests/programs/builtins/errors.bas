' Every error number the built-ins raise, from Basic code: each statement raises and the
' handler prints Err and Erl. Written by tests/data/make_builtin_programs.py.
Sub Main
    Dim x As Double, i As Integer, l As Long, s As String, v As Variant, c As Currency, n As Integer
    Dim a(1 To 2, 1 To 3) As Integer, one(1 To 1) As Double
    one(1) = -100
    On Error GoTo Failed
    x = Log(0)
    x = Sqr(-1)
    x = Exp(710)
    i = -32768: i = Abs(i)
    l = -2147483647 - 1: l = Abs(l)
    s = Hex(Null)
    s = Oct(Null)
    s = Str(Null)
    s = Str(Now)
    x = Val("&H123456789")
    x = Val("&O7777777777777")
    Err = -1
    n = LBound(a, 0)
    n = UBound(a, 3)
    x = 40000: i = CInt(x)
    s = "abc": i = CInt(s)
    s = "no date": v = CVDate(s)
    x = 1E+300: c = CCur(x)
    s = Left("abc", -1)
    s = Right("abc", -1)
    s = Mid("abc", 0)
    s = Mid("abc", 1, -1)
    s = "abc": Mid(s, 4) = "x"
    s = "abc": Mid(s, 1, 0) = "x"
    v = Null: Mid(v, 1) = "x"
    s = Chr(256)
    s = Chr(-1)
    n = Asc("")
    s = Space(-1)
    s = String(-1, "a")
    s = String(2, "")
    v = StrComp("a", "b", 2)
    v = InStr(0, "abc", "b", 0)
    s = GetField("a,b", 0, ",")
    s = GetField("a,b", 1, "")
    s = SetField("a", 0, "x", ",")
    v = DateSerial(10000, 1, 1)
    v = DateSerial(-1, 1, 1)
    v = DateValue("nonsense")
    v = TimeValue("25:00")
    v = Year("abc")
    v = Day(CCur(922337203685477))
    Date$ = "01-02-1995"
    Time$ = "12"
    Date = "1/2/1995"
    Time = "10:30"
    Date$ = "1-2-1995"
    Date$ = "01.02.95"
    Time$ = "12.30"
    Time = "12"
    x = Rnd("abc")
    Randomize "abc"
    s = Format(1, Null)
    s = Format(1, "0E0")
    s = Format(1, "0""x")
    s = Format(Now, "tt")
    s = Format(Empty, "0.0")
    x = PMT(0, 0, 1000, 0, 0)
    x = PMT(-1, 5, 100, 0, 1)
    x = IPMT(0.1, 0, 10, 1000, 0, 0)
    x = PPMT(0.1, 11, 10, 1000, 0, 0)
    x = RATE(0, -100, 1000, 0, 0, 0.1)
    x = RATE(10, -100, 0, 0, 0, 0.1)
    x = IRR(one(), 0.1)
    x = FV(1E+300, 1E+300, 1, 1, 0)
    s = Environ("")
    s = Environ(-1)
    s = Environ(Null)
    n = Shell(3)
    n = Shell("kvvb_missing.exe", 0)
    n = Shell(String(124, "x"))
    n = Shell("kvvb_missing.exe")
    n = Shell("echo hello")
    AppActivate ""
    AppActivate "kvvb no such window title"
    Exit Sub
Failed:
    Print CStr(Err) + " " + CStr(Erl)
    Resume Next
End Sub
' expect: 5 8
' expect: 5 9
' expect: 5 10
' expect: 6 11
' expect: 6 12
' expect: 94 13
' expect: 94 14
' expect: 94 15
' expect: 13 16
' expect: 6 17
' expect: 6 18
' expect: 5 19
' expect: 9 20
' expect: 9 21
' expect: 6 22
' expect: 13 23
' expect: 13 24
' expect: 6 25
' expect: 5 26
' expect: 5 27
' expect: 5 28
' expect: 5 29
' expect: 5 30
' expect: 5 31
' expect: 94 32
' expect: 5 33
' expect: 5 34
' expect: 5 35
' expect: 5 36
' expect: 5 37
' expect: 5 38
' expect: 5 39
' expect: 5 40
' expect: 5 41
' expect: 5 42
' expect: 5 43
' expect: 5 44
' expect: 5 45
' expect: 5 46
' expect: 5 47
' expect: 13 48
' expect: 6 49
' expect: 70 50
' expect: 70 51
' expect: 70 52
' expect: 70 53
' expect: 5 54
' expect: 5 55
' expect: 5 56
' expect: 13 57
' expect: 13 58
' expect: 13 59
' expect: 94 60
' expect: 5 61
' expect: 5 62
' expect: 5 63
' expect: 5 64
' expect: 5 65
' expect: 6 66
' expect: 5 67
' expect: 5 68
' expect: 5 69
' expect: 5 70
' expect: 5 71
' expect: 5 72
' expect: 5 73
' expect: 5 74
' expect: 5 75
' expect: 5 76
' expect: 5 77
' expect: 5 78
' expect: 53 79
' expect: 53 80
' expect: 5 81
' expect: 5 82
