' Seek and Loc count records in a Random file; a record number below 1 is error 63, for
' Seek, Get and Put alike, and nothing is written then.
Sub Main
    Dim x As Long, r As Long
    Open "recs.dat" For Random As #1 Len = 4
    For x = 1 To 5
        Put #1, , x
    Next x
    Print Seek(1); Loc(1); Lof(1)
    Get #1, 2, x
    Print x; Seek(1); Loc(1)
    On Error Resume Next
    r = 0
    Get #1, r, x
    Print Err
    Err = 0
    Seek #1, r
    Print Err
    Err = 0
    Put #1, r - 1, x
    Print Err; Lof(1)
    Close #1
End Sub
' expect:  6  5  20 
' expect:  2  3  2 
' expect:  63 
' expect:  63 
' expect:  63  20 
