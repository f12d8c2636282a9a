' A Variant that was never assigned is Empty: it prints as nothing, counts as 0 in sums
' and as "" in texts, equals both, and stops being Empty once a value is stored.
Sub Main
    Dim v As Variant, w As Variant
    Print IsEmpty(v); VarType(v); IsNull(v); IsNumeric(v); IsDate(v)
    ' expect: -1  0  0 -1  0 
    Print v
    ' expect:
    Print v + 1; "[" & v & "]"; v = 0; v = ""; v < 1; Len(v)
    ' expect:  1 []-1 -1 -1  0 
    w = v
    Print IsEmpty(w)
    ' expect: -1 
    v = 0
    Print IsEmpty(v); VarType(v)
    ' expect:  0  2 
    v = ""
    Print IsEmpty(v); VarType(v)
    ' expect:  0  8 
    Dim total As Variant, i As Integer
    For i = 1 To 3
        total = total + i
    Next i
    Print total; VarType(total)
    ' expect:  6  2 
    Dim text As Variant
    For i = 1 To 3
        text = text & i
    Next i
    Print text; VarType(text)
    ' expect: 123 8 
End Sub
