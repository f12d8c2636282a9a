' A Variant that holds a dictionary, given to an As Object parameter, reaches the same
' dictionary; the Variant still holds it afterwards.
Sub AddTo(o As Object, k As String)
    o.Add k, Len(k)
End Sub

Sub Main
    Dim v As Variant, d As Object
    Set d = CreateObject("Scripting.Dictionary")
    Set v = d
    AddTo v, "one"
    AddTo d, "three"
    Print d.Count; d("one"); d("three"); v Is d; VarType(v)
End Sub
' expect:  2  3  5 -1  9 
