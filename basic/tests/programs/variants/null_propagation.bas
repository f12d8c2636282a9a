' Null flows through arithmetic and the text and date functions (their Variant forms give
' Null back), vanishes in &, and is refused where a plain number or text is needed.
Sub Main
    Dim v As Variant, r As Variant
    v = Null
    Print IsNull(v + 1); IsNull(v * 0); IsNull(Len(v)); IsNull(Left(v, 1)); IsNull(UCase(v))
    ' expect: -1 -1 -1 -1 -1 
    Print IsNull(Mid(v, 2)); IsNull(Trim(v)); IsNull(Year(v)); IsNull(Int(v)); IsNull(Abs(v))
    ' expect: -1 -1 -1 -1 -1 
    Print VarType(v); IsEmpty(v); "[" & v & "]"; "[" & Format(v) & "]"
    ' expect:  1  0 [][]
    r = v
    Print IsNull(r); IsNull(v = v)
    ' expect: -1 -1 
    Dim i As Integer, s As String
    On Error Resume Next
    i = v
    Print "null to integer"; Err
    ' expect: null to integer 94 
    Err = 0
    s = Str(v)
    Print "str of null"; Err
    ' expect: str of null 94 
    Err = 0
    i = CInt(v)
    Print "cint of null"; Err
    ' expect: cint of null 94 
End Sub
