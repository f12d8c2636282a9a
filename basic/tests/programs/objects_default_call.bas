' An As Object variable written with arguments calls the object's default member at run
' time, to read it and to assign it: a dictionary's Item.
Sub Main
    Dim d As Object, x As Variant
    Set d = CreateObject("Scripting.Dictionary")
    d.Add "b", "two"
    x = d("b")
    d("c") = 3.5
    d("e") = 7
    Print x & "|" & d("c") & "|" & d("e") & "|" & d.Count & "|" & d.Item("c") * 2
    ' expect: two|3.5|7|3|7
End Sub
