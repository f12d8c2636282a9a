' An As Object variable written with arguments calls the object's default member at run
' time, to read it and to assign it: a dictionary's Item. Parameters (given a variable or
' a value), module-level and Static variables and elements of As Object arrays do the
' same, and their named members are bound late as well.
Dim kept As Object

Sub Fill(o As Object, key As String)
    o(key) = 3.5
    o("twice") = o(key) * 2
    o.Add "added", o.Count
End Sub

Sub FillCopy(o As Object)
    o("copy") = "v"
End Sub

Function Lookup(o As Object, key As Variant) As Variant
    Lookup = o(key)
End Function

Function Counted() As Long
    Static counts As Object
    If counts Is Nothing Then Set counts = CreateObject("Scripting.Dictionary")
    counts("n") = counts("n") + 1
    Counted = counts("n")
End Function

Sub Main
    Dim d As Object, x As Variant
    Set d = CreateObject("Scripting.Dictionary")
    d.Add "b", "two"
    x = d("b")
    d("c") = 3.5
    d("e") = 7
    Print x & "|" & d("c") & "|" & d("e") & "|" & d.Count & "|" & d.Item("c") * 2
    ' expect: two|3.5|7|3|7
    Fill d, "p"
    FillCopy (d)
    Print d("p") & "|" & d("twice") & "|" & d("copy") & "|" & Lookup(d, "b") & "|" & d("added")
    ' expect: 3.5|7|v|two|5
    Set kept = d
    kept("s") = 1
    Print kept("s") + kept("e")
    ' expect:  8 
    Print Counted(); Counted()
    ' expect:  1  2 
    Dim objs(1 To 2) As Object
    Set objs(2) = d
    objs(2)("a") = "elem"
    Print objs(2)("a") & objs(2)("b")
    ' expect: elemtwo
End Sub
