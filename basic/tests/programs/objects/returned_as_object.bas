' Functions declared As Object hand back the object they made or were given: it is the
' caller's reference, usable at once, also through With and as the base of a member.
Function MakeDict() As Object
    Set MakeDict = CreateObject("Scripting.Dictionary")
End Function

Function Pass(o As Object) As Object
    Set Pass = o
End Function

Sub Main
    Dim a As Object, d As Object
    Set a = MakeDict()
    a.Add "k", 1
    Print a.Count
    Set d = Pass(a)
    Print d Is a; d.Count
    With Pass(a)
        .Add "j", 2
    End With
    Print a.Count; MakeDict().Count; Pass(a).Count
End Sub
' expect:  1 
' expect: -1  1 
' expect:  2  0  2 
