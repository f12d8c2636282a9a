' One file under several numbers: the sharing rules of the modes, the lock clauses and the
' regions of Lock and Unlock between two numbers (bytes, and records of a Random file).
Sub Main
    On Error GoTo Failed
    Open "s.txt" For Output As #1
    Print #1, "0123456789"
    Open "s.txt" For Input As #2
    Open "s.txt" For Binary As #2
    Close #1
    Open "s.txt" For Input As #1
    Open "s.txt" For Input As #2
    Open "s.txt" For Append As #3
    Open "s.txt" For Random As #3
    Close
    Open "s.txt" For Binary As #1
    Open "s.txt" For Random As #2
    Open "s.txt" For Input As #3
    Open "s.txt" For Output As #3
    Print FreeFile; FileAttr(1, 1); FileAttr(2, 1)
    Close #2
    Open "s.txt" For Binary As #2
    Lock #1, 3 To 5
    Lock #2, 5
    Lock #2, 6
    Unlock #1, 3 To 5
    Lock #2, 3 To 5
    Unlock #2, 3 To 5
    Unlock #2, 6
    Close
    Open "r.dat" For Random As #1 Len = 4
    Open "r.dat" For Random As #2 Len = 4
    Lock #1, 2
    Lock #2, 3
    Lock #2, 2
    Unlock #1, 2
    Lock #2, 2
    Close
    Open "s.txt" For Binary Lock Read Write As #1
    Open "s.txt" For Binary As #2
    Close
    Open "s.txt" For Binary Lock Write As #1
    Open "s.txt" For Binary Access Read As #2
    Close #2
    Open "s.txt" For Binary Access Write As #2
    Close
    Open "s.txt" For Binary Shared As #1
    Open "s.txt" For Binary Shared As #2
    Print Lof(1); Lof(2)
    Close
    Kill "s.txt"
    Kill "r.dat"
    Exit Sub
Failed:
    Print CStr(Err) + " " + CStr(Erl)
    Resume Next
End Sub
' expect: 55 7
' expect: 55 8
' expect: 55 12
' expect: 55 13
' expect: 55 17
' expect: 55 18
' expect:  3  0  0 
' expect: 70 23
' expect: 70 34
' expect: 70 39
' expect: 70 44
' expect:  12  12 
