' Arithmetic precedence as written in ordinary formulas: ^ first (left to right), unary
' minus with + and -, * and / before \, \ before Mod, Mod before + and -, & after them.
Sub Main
    Print 2 + 3 * 4; (2 + 3) * 4; 2 ^ 3 ^ 2; -2 ^ 2; 10 - 4 - 3; 2 * 3 ^ 2
    ' expect:  14  20  64 -4  3  18 
    Print 7 \ 2 * 3; 7 Mod 4 \ 2; 10 - 7 Mod 4; 20 / 4 * 5; 20 \ 4 \ 2
    ' expect:  1  1  7  25  2 
    Dim a As Integer, b As Integer
    a = 7: b = 2
    Print a / b; a \ b; a Mod b; -a \ b; -a Mod b; a ^ b
    ' expect:  3.5  3  1 -3 -1  49 
    Print 2 + 3 & 4; " "; "a" & 1 + 2; " "; a & b * 2
    ' expect: 54 a3 74
    Print 10 - 2 - 3 = 5; 2 * (3 + 4) ^ 2 / 7
    ' expect: -1  14 
End Sub
