' Objects passed to procedures As Object and As Variant: the callee works on the caller's
' object; a Variant holding the object is Set into an object variable to reach members.
Sub AddPair(o As Object, k As String, v As Variant)
    o.Add k, v
End Sub

Function CountOf(v As Variant) As Long
    Dim o As Object
    Set o = v
    CountOf = o.Count
End Function

Sub Main
    Dim d As Object, v As Variant
    Set d = CreateObject("Scripting.Dictionary")
    AddPair d, "a", 1
    AddPair d, "b", "x"
    Print CountOf(d); d("b")
    Set v = d
    Print CountOf(v); VarType(v)
    d.Add "c", 3
    Print CountOf(v)
End Sub
' expect:  2 x
' expect:  2  9 
' expect:  3 
