' A dictionary kept in Variants: an element of a Variant array and a Variant parameter
' each hold it, and an object variable Set from either reaches its members.
Function CountThrough(v As Variant) As Long
    Dim o As Object
    Set o = v
    CountThrough = o.Count
End Function

Sub Main
    Dim d As Object, o As Object, v(1 To 2) As Variant
    Set d = CreateObject("Scripting.Dictionary")
    d.Add "a", 1
    Set v(2) = d
    Set o = v(2)
    o.Add "b", 2
    Print o.Count; VarType(v(2)); v(2) Is d; CountThrough(v(2))
    Set d = Nothing
    Set v(2) = Nothing
    Print o.Count; IsEmpty(v(1)); v(2) Is Nothing
End Sub
' expect:  2  9 -1  2 
' expect:  2 -1 -1 
