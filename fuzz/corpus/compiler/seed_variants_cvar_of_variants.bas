' CVar of a value that is already a Variant passes it on unchanged, whatever it holds.
Sub Main
    Dim v As Variant, e As Variant, r As Variant
    v = 7
    r = CVar(v)
    Print r; VarType(CVar(v)); VarType(CVar(e))
    ' expect:  7  2  0 
    v = "text"
    Print CVar(v) & "!"; VarType(CVar(v))
    ' expect: text! 8 
End Sub
