' Directories and names: MkDir, ChDir, CurDir, Dir with attribute masks, Name, Kill,
' RmDir, FileLen, GetAttr and SetAttr, Lock and Unlock, and the program's command line.
Sub Main
    Dim here As String, found As String, n As Integer
    here = CurDir
    Print CStr(here + "\" = Command)
    MkDir "sub"
    ChDir "sub"
    Print Right(CurDir, 4)
    Open "one.txt" For Output As #1
    Print #1, "12345678"
    Close #1
    Open "two.dat" For Binary As #1
    Put #1, , n
    Lock #1
    Unlock #1
    Lock #1, 1 To 2
    Unlock #1, 1 To 2
    Close #1
    Print CStr(FileLen("one.txt")) + " " + CStr(FileLen("two.dat"))
    found = Dir("*.txt")
    Print found
    Print "[" + Dir + "]"
    MkDir "inner"
    Print "[" + Dir("in*") + "]"
    Print Dir("in*", 16)
    Name "one.txt" As "three.txt"
    Print Dir("*.txt")
    SetAttr "three.txt", 1
    Print CStr(GetAttr("three.txt") And 1)
    SetAttr "three.txt", 0
    Print CStr(GetAttr("inner"))
    Kill "*.*"
    Print "[" + Dir("*.*") + "]"
    RmDir "inner"
    ChDir ".."
    RmDir "sub"
    Print "[" + Dir("sub", 16) + "]"
    Open "stamp.txt" For Output As #1
    Close #1
    Print CStr(Year(FileDateTime("stamp.txt")) = Year(Now))
    Kill "stamp.txt"
End Sub
' expect: -1
' expect: \sub
' expect: 10 2
' expect: one.txt
' expect: []
' expect: []
' expect: inner
' expect: three.txt
' expect: 1
' expect: 16
' expect: []
' expect: []
' expect: -1
