' One dictionary made on first use and handed out by a function each time it is asked for:
' callers add to it through the call result, keep it in a Variant and an object variable,
' and reach it with With on the call.
Dim made As Integer

Function Registry() As Object
    Static reg As Object
    If reg Is Nothing Then
        Set reg = CreateObject("Scripting.Dictionary")
        made = made + 1
    End If
    Set Registry = reg
End Function

Sub Remember(key As String, value As Variant)
    If Registry().Exists(key) Then
        Registry().Item(key) = value
    Else
        Registry.Add key, value
    End If
End Sub

Sub Main
    Dim v As Variant, o As Object
    Remember "alpha", 1
    Remember "beta", "two"
    Remember "alpha", 3.5
    Print Registry().Count; Registry.Item("alpha"); Registry().Item("beta"); made
    ' expect:  2  3.5 two 1 
    Set v = Registry()
    Set o = v
    Print o Is Registry(); o.Count; VarType(v)
    ' expect: -1  2  9 
    o.RemoveAll
    Print Registry().Count; made; o.Count
    ' expect:  0  1  0 
    With Registry()
        .Add "gamma", Null
        Print .Count; IsNull(.Item("gamma"))
    End With
    ' expect:  1 -1 
End Sub
