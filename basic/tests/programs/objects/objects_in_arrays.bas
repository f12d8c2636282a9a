' Dictionaries kept in an array of objects: each slot holds its own object, one object can
' sit in two slots, and an element's default member takes its key.
Sub Main
    Dim shelf(1 To 3) As Object, i As Integer
    For i = 1 To 2
        Set shelf(i) = CreateObject("Scripting.Dictionary")
        shelf(i).Add "n", i * 10
    Next i
    Set shelf(3) = shelf(1)
    shelf(3).Add "extra", 0
    Print shelf(1).Count; shelf(2).Count; shelf(3)("n"); shelf(3) Is shelf(1)
    Set shelf(1) = Nothing
    Print shelf(1) Is Nothing; shelf(3).Count
End Sub
' expect:  2  1  10 -1 
' expect: -1  2 
