' A dictionary kept in an As Object field of a record: Set stores it, and its members are
' reached through the field (its default member too) and through an object variable Set
' from the field.
Type Holder
    label As String
    items As Object
End Type

Sub Main
    Dim h As Holder, d As Object, o As Object
    Set d = CreateObject("Scripting.Dictionary")
    d.Add "n", 10
    h.label = "box"
    Set h.items = d
    Print h.items Is d
    h.items.Add "m", 5
    Print h.label; h.items.Count; d("m")
    Set o = h.items
    Print o.Count; o("n"); h.items("m")
End Sub
' expect: -1 
' expect: box 2  5 
' expect:  2  10  5 
