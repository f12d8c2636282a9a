' One dictionary handed down through three procedures and kept in a module variable:
' every holder reaches the same object, and the module variable can let it go.
Dim keeper As Object

Sub Level3(o As Object)
    o.Add "l3", 3
    Set keeper = o
End Sub

Sub Level2(o As Object)
    o.Add "l2", 2
    Level3 o
End Sub

Sub Level1()
    Dim mine As Object
    Set mine = CreateObject("Scripting.Dictionary")
    mine.Add "l1", 1
    Level2 mine
End Sub

Sub Main
    Level1
    Print keeper.Count; keeper("l1") + keeper("l2") + keeper("l3")
    Set keeper = Nothing
    Print keeper Is Nothing
End Sub
' expect:  3  6 
' expect: -1 
