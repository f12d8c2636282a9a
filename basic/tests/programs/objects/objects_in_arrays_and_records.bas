' Dictionaries kept in an array of objects and in a record field: each slot holds its own
' object, and one object can sit in two slots.
Type Holder
    label As String
    items As Object
End Type

Sub Main
    Dim shelf(1 To 3) As Object, h As Holder, i As Integer
    For i = 1 To 2
        Set shelf(i) = CreateObject("Scripting.Dictionary")
        shelf(i).Add "n", i * 10
    Next i
    Set shelf(3) = shelf(1)
    shelf(3).Add "extra", 0
    Print shelf(1).Count; shelf(2).Count; shelf(3)("n"); shelf(3) Is shelf(1)
    h.label = "box"
    Set h.items = shelf(2)
    h.items.Add "m", 5
    Print h.label; h.items.Count; shelf(2)("m")
End Sub
' expect:  2  1  10 -1 
' expect: box 2  5 
