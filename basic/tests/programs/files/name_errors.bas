' The errors of the statements on names of files and directories, and of Open, Width # and
' FileAttr on bad arguments, each caught by the handler with its number and line.
Sub Main
    Dim s As String, n As Integer, l As Long, v As Variant
    On Error GoTo Failed
    s = Dir()
    Open "a.txt" For Output As #1
    Open "b.txt" For Output As #2
    Close #2
    Kill "a.txt"
    Width #1, 300
    n = FileAttr(1, 3)
    Close #1
    Kill "nothing*.txt"
    Kill ""
    FileCopy "missing.txt", "c.txt"
    FileCopy "", "c.txt"
    FileCopy "a.txt", ""
    l = FileLen("*.txt")
    l = FileLen("missing.txt")
    v = FileDateTime("missing.txt")
    n = GetAttr("missing.txt")
    n = GetAttr("a?.txt")
    SetAttr "a.txt", 16
    SetAttr "missing.txt", 0
    ChDir ""
    ChDir "no_such_dir"
    ChDrive "1"
    MkDir "a.txt"
    MkDir "no_such_dir\inner"
    RmDir "no_such_dir"
    MkDir "full"
    Open "full\inside.txt" For Output As #1
    Close #1
    RmDir "full"
    Name "missing.txt" As "c.txt"
    Name "a.txt" As "b.txt"
    Name "a.txt" As "A.TXT"
    Print UCase(Dir("a.txt")) + " " + Dir("b.txt")
    Open "a?.txt" For Output As #1
    Open "no_such_dir\x.txt" For Output As #1
    Print "[" + Dir("c.txt") + "]"
    Kill "full\inside.txt"
    RmDir "full"
    Kill "*.txt"
    Open "q:\x.txt" For Output As #1
    Kill "q:\x.txt"
    s = Dir("q:\*.*")
    s = CurDir("1")
    Exit Sub
Failed:
    Print CStr(Err) + " " + CStr(Erl)
    Resume Next
End Sub
' expect: 5 6
' expect: 55 10
' expect: 5 11
' expect: 5 12
' expect: 53 14
' expect: 53 15
' expect: 53 16
' expect: 53 17
' expect: 53 18
' expect: 64 19
' expect: 53 20
' expect: 53 21
' expect: 53 22
' expect: 64 23
' expect: 5 24
' expect: 53 25
' expect: 76 26
' expect: 76 27
' expect: 5 28
' expect: 75 29
' expect: 76 30
' expect: 76 31
' expect: 75 35
' expect: 53 36
' expect: 58 37
' expect: A.TXT b.txt
' expect: 64 40
' expect: 76 41
' expect: []
' expect: 68 46
' expect: 68 47
' expect: 68 48
' expect: 68 49
