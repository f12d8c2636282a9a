' Dir with attribute masks: hidden and system files and directories are found only when the
' mask names them; read-only and archive files are always found.
Function Count(pattern As String, mask As Integer) As Integer
    Dim found As String, n As Integer
    found = Dir(pattern, mask)
    Do While found <> ""
        n = n + 1
        found = Dir
    Loop
    Count = n
End Function

Sub Main
    Open "plain.txt" For Output As #1
    Close #1
    Open "hidden.txt" For Output As #1
    Close #1
    Open "system.txt" For Output As #1
    Close #1
    Open "readonly.txt" For Output As #1
    Close #1
    MkDir "folder.txt"
    SetAttr "hidden.txt", 2
    SetAttr "system.txt", 4
    SetAttr "readonly.txt", 1 + 32
    Print "[" + Dir("hidden.txt") + "][" + Dir("hidden.txt", 2) + "][" + Dir("hidden.txt", 16) + "]"
    Print "[" + Dir("system.txt") + "][" + Dir("system.txt", 4) + "]"
    Print "[" + Dir("readonly.txt") + "][" + Dir("folder.txt") + "][" + Dir("folder.txt", 16) + "]"
    Print Count("*.txt", 0); Count("*.txt", 2); Count("*.txt", 2 + 4); Count("*.txt", 2 + 4 + 16)
    Print GetAttr("hidden.txt") And 7; GetAttr("system.txt") And 7; GetAttr("readonly.txt"); GetAttr("folder.txt")
    SetAttr "hidden.txt", 0
    SetAttr "system.txt", 0
    SetAttr "readonly.txt", 0
    Kill "*.txt"
    RmDir "folder.txt"
    Print "[" + Dir("*.*", 2 + 4) + "]"
End Sub
' expect: [][hidden.txt][]
' expect: [][system.txt]
' expect: [readonly.txt][][folder.txt]
' expect:  2  3  4  5 
' expect:  2  4  33  16 
' expect: []
