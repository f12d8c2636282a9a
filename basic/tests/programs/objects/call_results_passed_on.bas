' Object results of functions handed straight on: as arguments to procedures, through a
' function that passes its argument back, as the base of members, in nested With blocks
' on calls, and into a Variant that an As Object parameter takes.
Function MakeDict() As Object
    Set MakeDict = CreateObject("Scripting.Dictionary")
End Function

Function Pass(o As Object) As Object
    Set Pass = o
End Function

Function WithItems(o As Object, n As Integer) As Object
    Dim i As Integer
    For i = 1 To n
        o.Add i, "item" & i
    Next i
    Set WithItems = o
End Function

Function Size(o As Object) As Integer
    Size = o.Count
End Function

Sub Main
    Dim a As Object, v As Variant, i As Integer, text As String
    Print Size(MakeDict()); Size(WithItems(MakeDict(), 3)); WithItems(MakeDict(), 2).Item(2); Pass(WithItems(MakeDict(), 4)).Item(4)
    ' expect:  0  3 item2item4
    Set a = Pass(Pass(WithItems(MakeDict(), 2)))
    Print a.Count; a(1); Pass(a) Is a
    ' expect:  2 item1-1 
    With Pass(a)
        .Add "x", 10
        With WithItems(MakeDict(), 1)
            .Add "y", .Count + 20
            text = .Item(1) & Str(.Item("y"))
        End With
        Print .Count; text; .Item("x")
    End With
    ' expect:  3 item1 21 10 
    Set v = WithItems(MakeDict(), 5)
    Print VarType(v); Size(v); v Is Nothing
    ' expect:  9  5  0 
    For i = 1 To Size(a)
        If a.Exists(i) Then text = text & "+" Else text = text & "-"
    Next i
    Print text
    ' expect: item1 21++-
End Sub
