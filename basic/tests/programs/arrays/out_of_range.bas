' A subscript outside the bounds is error 9, for a read and for a write and in any
' dimension; LBound and UBound of a dimension the array does not have too.
Sub Main
    Dim a(1 To 3) As Integer, g(2, 2) As Integer, x As Integer
    On Error Resume Next
    a(0) = 1
    Print Err
    Err = 0
    x = a(4)
    Print Err
    Err = 0
    g(1, 3) = 5
    Print Err
    Err = 0
    x = UBound(g, 3)
    Print Err
    Err = 0
    x = LBound(g, 0)
    Print Err; Error$
    On Error GoTo 0
    g(3, 0) = 1
    Print "not reached"
End Sub
' expect:  9 
' expect:  9 
' expect:  9 
' expect:  9 
' expect:  9 Subscript out of range
' error: 9 line 21
