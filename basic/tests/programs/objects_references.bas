' Object references: Set shares an object, Is compares references, Nothing empties
' a variable, a variable declared As New makes its object on first use, and objects
' travel through Variants and by-reference parameters.
Sub Bump(x As Counter)
    x.Add 10
End Sub

Sub Main
    Dim a As Counter, b As Counter, v As Variant
    Dim auto As New Counter
    Print a Is Nothing
    ' expect: -1 
    Set a = New Counter
    Set b = a
    b.Value = 3
    Print a.Value; a Is b; a Is Nothing
    ' expect:  3 -1  0 
    Bump a
    Print b.Value
    ' expect:  13 
    Set v = a
    Set b = Nothing
    Print b Is Nothing; v Is a
    ' expect: -1 -1 
    auto.Add 4
    Print auto.Value
    ' expect:  4 
    Set b = v
    Print b.Value
    ' expect:  13 
End Sub
