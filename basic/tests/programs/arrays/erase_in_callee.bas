' Erase of an array parameter works on the caller's array: a fixed one keeps its bounds
' with its elements cleared, a dynamic one loses its bounds until it is sized again.
Sub Clear(a() As Integer)
    Erase a
End Sub

Sub Main
    Dim f(1 To 2) As Integer, d() As Integer, x As Integer
    f(1) = 5
    ReDim d(3)
    d(3) = 7
    Clear f
    Clear d
    Print f(1); UBound(f)
    On Error Resume Next
    x = UBound(d)
    Print Err
    ReDim d(1)
    Print d(1); UBound(d)
End Sub
' expect:  0  2 
' expect:  9 
' expect:  0  1 
