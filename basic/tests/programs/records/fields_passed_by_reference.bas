' Fields of records given to by-reference parameters: a fixed-length String field to a
' String parameter and an Integer field to a Variant parameter come back through copies;
' a Double field to a Double parameter is changed in place.
Type Item
    code As String * 4
    count As Integer
    weight As Double
End Type

Sub Shout(s As String)
    s = UCase(s) & "!"
End Sub

Sub Twice(v)
    v = v * 2
End Sub

Sub Halve(d As Double)
    d = d / 2
End Sub

Sub Main
    Dim it As Item, list(1 To 2) As Item
    it.code = "ab"
    it.count = 21
    it.weight = 3
    Shout it.code
    Twice it.count
    Halve it.weight
    Print "[" & it.code & "]"; it.count; it.weight
    list(2).count = 4
    Twice list(2).count
    Print list(2).count
End Sub
' expect: [AB  ] 42  1.5 
' expect:  8 
