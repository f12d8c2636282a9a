' Operators on Variants take the types of the values held: \ and Mod round a Double to a
' Long first, texts that hold numbers join with & and + but subtract and multiply as
' numbers, and Empty acts as 0.
Sub Main
    Dim v As Variant, w As Variant, e As Variant
    v = 7.5: w = 2
    Print v \ w; v Mod 3; VarType(v \ w); v ^ w; VarType(v ^ w)
    ' expect:  4  2  3  56.25  5 
    v = "17": w = "5"
    Print v \ w; v Mod w; v & w; " "; v + w; v - w; v * w; v / w
    ' expect:  3  2 175 175 12  85  3.4 
    Print e * 5; e - 1; e / 2; e ^ 0; VarType(e / 2); VarType(e * 5)
    ' expect:  0 -1  0  1  4  2 
End Sub
