' With blocks on a dictionary: members written with a leading period, a With block in a
' procedure that got the object as a parameter, and a record's With nested inside.
Type Tally
    hits As Integer
End Type

Sub Fill(o As Object)
    With o
        .Add "a", 1
        .Add "b", 2
        .Item("a") = .Item("a") + .Count
    End With
End Sub

Sub Main
    Dim d As Object, t As Tally
    Set d = CreateObject("Scripting.Dictionary")
    Fill d
    With d
        Print .Count; .Item("a"); .Exists("b")
        With t
            .hits = d.Count * 10
        End With
        .Remove "b"
        Print .Count; t.hits
    End With
End Sub
' expect:  2  3 -1 
' expect:  1  20 
