' Arithmetic on Variants picks its type from the values held: sums widen on overflow,
' texts that hold numbers take part, dates stay dates when days are added.
Sub Main
    Dim a As Variant, b As Variant, r As Variant
    a = 300: b = 200
    r = a * b
    Print r; VarType(r)
    ' expect:  60000  3 
    a = 100000
    r = a * a
    Print r; VarType(r)
    ' expect:  10000000000  5 
    a = "12": b = 3
    r = a + b
    Print r; VarType(r)
    ' expect:  15  5 
    r = a - b
    Print r; VarType(r)
    ' expect:  9  5 
    r = a * b
    Print r; VarType(r)
    ' expect:  36  5 
    a = DateSerial(2024, 2, 28)
    r = a + 2
    Print Year(r); Month(r); Day(r); VarType(r)
    ' expect:  2024  3  1  7 
    b = DateSerial(2024, 1, 1)
    Print CLng(a - b); VarType(a - b)
    ' expect:  58  7 
    a = CCur(2.5): b = 1.5
    r = a * b
    Print r; VarType(r)
    ' expect:  3.75  5 
    r = a + b
    Print r; VarType(r)
    ' expect:  4  6 
    a = 7: b = 2
    r = a / b
    Print r; VarType(r)
    ' expect:  3.5  4 
End Sub
