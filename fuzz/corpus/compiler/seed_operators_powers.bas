' Exponentiation is done in Double: whole and fractional exponents, negative bases with
' whole exponents, 0 ^ 0, and the errors of a root of a negative number and of overflow.
Sub Main
    Print 2 ^ 10; 2 ^ -1; 9 ^ 0.5; 0 ^ 0; (-2) ^ 3; 1.5 ^ 2
    ' expect:  1024  .5  3  1 -8  2.25 
    Print 2 ^ 0.5
    ' expect:  1.4142135623731 
    Dim i As Integer, v As Variant
    i = 3
    v = i ^ 2
    Print v; VarType(v)
    ' expect:  9  5 
    Dim b As Double, e As Double, r As Double
    On Error Resume Next
    b = -8: e = 1 / 3
    r = b ^ e
    Print "negative root"; Err
    ' expect: negative root 5 
    Err = 0
    b = 10: e = 400
    r = b ^ e
    Print "too big"; Err
    ' expect: too big 6 
End Sub
