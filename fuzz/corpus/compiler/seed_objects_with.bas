' With blocks on objects of a host's registered class: the object is held for the block,
' its members are written with a leading period (properties, methods with and without
' parentheses, chains), blocks nest, and a record's With block still works inside one.
Type Pair
    a As Long
    b As Long
End Type

Sub Main
    Dim c As Counter, p As Pair, o As Object, keep As Counter
    Set c = New Counter
    c.Value = 5
    With c
        .Add 3
        .Name = "held"
        Print .Value; .Add(2); .Name
        Set keep = .Child
        With .Child
            .Value = 40
            Print .Sum(1, 2, 3); .Value
        End With
        Print .Child.Value + .Value
        Set c = Nothing
        Print .Total
    End With
    Print keep.Value
    Set o = New Counter
    With o
        .Value = 7
        With p
            .a = 1
            .b = 2
        End With
        Print .Value + p.a + p.b
    End With
End Sub
' expect:  8  10 held
' expect:  123  40 
' expect:  50 
' expect:  100 
' expect:  40 
' expect:  10 
