' A dictionary made with CreateObject: Add, Item by key (also as the default member),
' Exists, Count, Remove and RemoveAll, through an As Object variable.
Sub Main
    Dim d As Object
    Set d = CreateObject("Scripting.Dictionary")
    d.Add "one", 1
    d.Add "two", "zwei"
    d.Add "three", 3.5
    Print d.Count; d.Item("one"); d("two"); d.Item("three") * 2
    Print d.Exists("two"); d.Exists("four")
    d.Remove "two"
    Print d.Count; d.Exists("two")
    d("one") = d("one") + 10
    Print d("one")
    d.RemoveAll
    Print d.Count
End Sub
' expect:  3  1 zwei 7 
' expect: -1  0 
' expect:  2  0 
' expect:  11 
' expect:  0 
