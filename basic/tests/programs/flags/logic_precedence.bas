' How the logical operators bind: comparisons before Not, Not before And, then Or, Xor,
' Eqv and Imp, each loosest last.
Sub Main
    Dim a As Integer, b As Integer, c As Integer
    a = True: b = False: c = True
    Print Not a = b; Not 3 = 4; Not 0 And 5
    ' expect: -1 -1  5 
    Print a And b Or c; a Or b And c; b And c Or b
    ' expect: -1 -1  0 
    Print a Or b Xor c; a Xor b Or c
    ' expect:  0  0 
    Print b Eqv b Xor a; b Imp b Eqv a
    ' expect:  0 -1 
    Print 1 + 2 = 3 And 2 * 2 = 4; "a" & "b" = "ab"
    ' expect: -1 -1 
End Sub
