' A dictionary kept in a Variant field of a record: Set stores it there as it does in any
' Variant, and an object variable Set from the field reaches its members.
Type Slot
    tag As String
    held As Variant
End Type

Sub Main
    Dim d As Object, o As Object, s As Slot
    Set d = CreateObject("Scripting.Dictionary")
    d.Add "a", 1
    Set s.held = d
    Print VarType(s.held); s.held Is d
    Set o = s.held
    o.Add "b", 2
    Print o.Count; d.Count
End Sub
' expect:  9 -1 
' expect:  2  2 
