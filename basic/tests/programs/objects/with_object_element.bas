' With on an element of an array of objects: the members written with a leading period
' belong to the object the element holds.
Sub Main
    Dim shelf(1 To 2) As Object
    Set shelf(2) = CreateObject("Scripting.Dictionary")
    shelf(2).Add "x", 5
    With shelf(2)
        .Add "y", 2
        Print .Count; .Item("y") + .Item("x")
    End With
End Sub
' expect:  2  7 
