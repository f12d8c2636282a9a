' Opening a missing file for input stops the program with 53 and creates nothing.
Sub Main
    Open "missing.txt" For Input As #1
End Sub
' error: 53 line 3
