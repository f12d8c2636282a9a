' Arrays of Variants hold values of different types side by side; each element keeps
' the type of the value stored in it last.
Sub Main
    Dim v(1 To 5) As Variant, i As Integer, s As String
    v(1) = 42
    v(2) = "text"
    v(3) = 2.5
    v(4) = Null
    For i = 1 To 5
        s = s & CStr(VarType(v(i))) & " "
    Next i
    Print s
    v(1) = v(1) + v(3)
    v(2) = v(2) & v(1)
    Print v(1); v(2); VarType(v(1))
    v(5) = v(2)
    v(2) = "changed"
    Print v(5)
End Sub
' expect: 2 8 5 1 0 
' expect:  44.5 text44.5 5 
' expect: text44.5
