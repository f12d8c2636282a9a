' FreeFile gives the lowest free number; several files open at once; Close alone closes
' them all; opening a number in use is error 55, using a closed one 52.
Sub Main
    Dim a As Integer, b As Integer, c As Integer, x As Integer
    a = FreeFile
    Open "one.txt" For Output As #a
    b = FreeFile
    Open "two.txt" For Output As #b
    Print a; b; FreeFile
    Print #a, "1"
    Print #b, "2"
    Close #a
    Print FreeFile
    Open "three.txt" For Output As #a
    c = FreeFile
    Print c
    On Error Resume Next
    Open "four.txt" For Output As #b
    Print Err
    Err = 0
    Close
    Print #a, "x"
    Print Err
    Err = 0
    x = Eof(b)
    Print Err; FreeFile
End Sub
' expect:  1  2  3 
' expect:  1 
' expect:  3 
' expect:  55 
' expect:  52 
' expect:  52  1 
