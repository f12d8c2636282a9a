' Files by name: FileCopy, Name (rename), Kill, Dir to find them, FileLen, MkDir and RmDir
' for a folder (once Dir has ended its search there); a missing file is error 53 and a
' rename onto an existing file 58.
Sub MakeFile(path As String, text As String)
    Open path For Output As #1
    Print #1, text;
    Close #1
End Sub

Sub Main
    MakeFile "a.txt", "abc"
    FileCopy "a.txt", "b.txt"
    Print Dir("a.txt") & " " & Dir("b.txt"); FileLen("b.txt")
    Name "b.txt" As "c.txt"
    Print "[" & Dir("b.txt") & "][" & Dir("c.txt") & "]"
    MkDir "sub"
    FileCopy "c.txt", "sub\d.txt"
    Print Dir("sub\*.txt") & "|" & Dir(); FileLen("sub\d.txt")
    Kill "sub\d.txt"
    RmDir "sub"
    Print "[" & Dir("sub", 16) & "]"
    On Error Resume Next
    Kill "missing.txt"
    Print Err; Error$
    Err = 0
    Name "a.txt" As "c.txt"
    Print Err
    Err = 0
    FileCopy "nothere.txt", "x.txt"
    Print Err
    Err = 0
    Kill "*.txt"
    Print "[" & Dir("*.txt") & "]"; Err
End Sub
' expect: a.txt b.txt 3 
' expect: [][c.txt]
' expect: d.txt| 3 
' expect: []
' expect:  53 File 'missing.txt' not found
' expect:  58 
' expect:  53 
' expect: [] 0 
