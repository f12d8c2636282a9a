' LSet, RSet and the Mid statement on Variants: a number held is turned into its text
' first and keeps that length; Null cannot be written into.
Sub Main
    Dim v As Variant, w As Variant, n As Variant
    v = "12345": RSet v = "ab"
    w = 123: LSet w = "x"
    Print "[" & v & "][" & w & "]"; VarType(w)
    ' expect: [   ab][x  ] 8 
    w = 2.5: Mid(w, 1, 1) = "7"
    Print w; VarType(w)
    ' expect: 7.5 8 
    n = Null
    On Error Resume Next
    Mid(n, 1) = "x"
    Print "mid of null"; Err
    ' expect: mid of null 94 
    Err = 0
    LSet n = "x"
    Print "lset of null"; Err
    ' expect: lset of null 94 
End Sub
