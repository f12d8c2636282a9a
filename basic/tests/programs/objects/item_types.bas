' Values kept in a dictionary come back with their types: numbers, Currency, Null, and
' another dictionary stored as an item and Set out again.
Sub Main
    Dim d As Object, inner As Object, back As Object, l As Long, c As Currency
    Set d = CreateObject("Scripting.Dictionary")
    Set inner = CreateObject("Scripting.Dictionary")
    inner.Add "deep", "yes"
    l = 100000
    c = 2.5
    d.Add "long", l
    d.Add "cur", c
    d.Add "null", Null
    d.Add "child", inner
    Print VarType(d("long")); VarType(d("cur")); VarType(d("null")); VarType(d("child"))
    Print d("long") * 2; d("cur") * 2; IsNull(d("null"))
    Set back = d("child")
    Print back("deep"); back Is inner; back.Count
End Sub
' expect:  3  6  1  9 
' expect:  200000  5 -1 
' expect: yes-1  1 
