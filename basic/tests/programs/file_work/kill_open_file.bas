' Kill of a file that a file number holds open is error 55 and deletes nothing; after
' Close it goes. FileLen of a pattern is error 64 and GetAttr of a missing file 53.
Sub Main
    Dim x As Long
    Open "held.txt" For Output As #1
    Print #1, "data"
    On Error Resume Next
    Kill "held.txt"
    Print Err; "[" & Dir("held.txt") & "]"
    Err = 0
    Close #1
    Kill "held.txt"
    Print Err; "[" & Dir("held.txt") & "]"
    x = FileLen("*.txt")
    Print Err
    Err = 0
    x = GetAttr("missing.txt")
    Print Err
End Sub
' expect:  55 [held.txt]
' expect:  0 []
' expect:  64 
' expect:  53 
