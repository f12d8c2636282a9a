' Late-bound chains: a member of a dictionary kept as an item of another dictionary is
' reached in one expression, for a call, a value and an assignment.
Sub Main
    Dim d As Object, inner As Object
    Set d = CreateObject("Scripting.Dictionary")
    Set inner = CreateObject("Scripting.Dictionary")
    d.Add "child", inner
    d("child").Add "x", 1
    d.Item("child").Item("x") = 5
    Print inner.Count; d("child").Count; d.Item("child").Item("x"); inner("x")
End Sub
' expect:  1  1  5  5 
