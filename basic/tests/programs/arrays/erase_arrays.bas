' Erase: a fixed array keeps its bounds and its elements go back to zero, "" or Empty; a
' dynamic array loses its elements and its bounds until the next ReDim.
Sub Main
    Dim n(1 To 3) As Long, s(2) As String, v(1), d() As Integer, x As Integer
    n(2) = 5
    s(1) = "text"
    v(0) = "kept?"
    Erase n, s, v
    Print n(2); LBound(n); UBound(n); "[" & s(1) & "]"; IsEmpty(v(0))
    ReDim d(4)
    d(4) = 9
    Erase d
    On Error Resume Next
    x = UBound(d)
    Print Err
    Err = 0
    x = d(0)
    Print Err
    ReDim d(2)
    Print d(2); UBound(d)
End Sub
' expect:  0  1  3 []-1 
' expect:  9 
' expect:  9 
' expect:  0  2 
