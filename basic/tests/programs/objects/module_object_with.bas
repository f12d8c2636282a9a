' A module-level object variable used in a With block of another procedure, and a
' procedure called from inside that With block that works on the same object.
Dim book As Object

Sub Note(k As String)
    book.Add k, book.Count + 1
End Sub

Sub Fill()
    With book
        .Add "first", 1
        Note "second"
        Note "third"
        Print .Count; .Item("third")
    End With
End Sub

Sub Main
    Set book = CreateObject("Scripting.Dictionary")
    Fill
    Print book.Exists("second"); book("second")
End Sub
' expect:  3  3 
' expect: -1  2 
