' Built-ins given Variants and numbers where they want texts or whole numbers: the
' argument is converted first (texts read as numbers, numbers written as texts, halves
' rounded to even), and Empty counts as 0.
Sub Main
    Dim v As Variant, e As Variant
    v = "-3"
    Print Abs(v); Sgn(v); VarType(Abs(v)); Int(e); VarType(Int(e)); Hex(e); Oct(e)
    ' expect:  3 -1  5  0  3 00
    v = 5
    Print Val(v) + 1; "|"; Str(Str(5)); "|"; UCase(v); "|"; Left(12345, 2); "|"; Mid(3.5, 2)
    ' expect:  6 | 5|5|12|.5
    Print "[" & Space(2.6) & "]"; String(2.5, "x"); Chr(65.5); Chr(66.5)
    ' expect: [   ]xxBB
End Sub
