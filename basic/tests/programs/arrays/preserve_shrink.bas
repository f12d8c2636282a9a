' ReDim Preserve to fewer elements keeps the first ones and drops the rest; growing again
' brings empty elements back, not the dropped values.
Sub Main
    Dim s() As String, i As Integer
    ReDim s(1 To 5)
    For i = 1 To 5: s(i) = String(i, "*"): Next i
    ReDim Preserve s(1 To 2)
    Print s(1) & "|" & s(2); UBound(s)
    ReDim Preserve s(1 To 4)
    Print "[" & s(3) & "]"; Len(s(2)); UBound(s)
End Sub
' expect: *|** 2 
' expect: [] 2  4 
