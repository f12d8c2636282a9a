' Val of hexadecimal and octal texts cut short or gone wrong: no digits give 0, the digits
' stop at the first character that does not belong, and too many hexadecimal digits are
' error 6.
Sub Main
    Dim x As Double
    Print Val("&H"); Val("&HZZ"); Val("&H1G"); Val("&O17"); Val("&O8"); Val("&12"); Val("&HFFFF"); Val("&H10000")
    On Error Resume Next
    x = Val("&H123456789")
    Print Err; x
End Sub
' expect:  0  0  1  15  0  0 -1  65536 
' expect:  6  0 
