' Numbers a user typed into a file: a field that is no number reads as 0 (no error),
' digits followed by junk give the digits, 2.7 gives 2 in an Integer, and a value too
' big for an Integer is error 6, the variable keeping its value.
Sub Main
    Dim a As Integer, b As Integer, c As Integer, d As Double, l As Long
    Open "typed.txt" For Output As #1
    Print #1, "abc,12kg,2.7"
    Print #1, "  -4 , 1e3, 99999"
    Print #1, "40000"
    Close #1
    Open "typed.txt" For Input As #1
    Input #1, a, b, c
    Print a; b; c
    Input #1, a, d, l
    Print a; d; l
    On Error Resume Next
    Input #1, a
    Print Err; a
    Close #1
End Sub
' expect:  0  12  2 
' expect: -4  1000  99999 
' expect:  6 -4 
