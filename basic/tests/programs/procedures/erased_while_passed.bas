' A Variant element given to an Integer parameter comes back through a copy written after
' the call; when the callee erases the array meanwhile, the copy goes nowhere.
Dim v() As Variant

Sub Keep(n As Integer)
    n = n + 1
End Sub

Sub Drop(n As Integer)
    Erase v
    n = 99
End Sub

Sub Main
    ReDim v(1 To 2)
    v(1) = 4
    Keep v(1)
    Print v(1); VarType(v(1))
    Drop v(1)
    ReDim v(1 To 1)
    Print IsEmpty(v(1)); UBound(v)
End Sub
' expect:  5  2 
' expect: -1  1 
