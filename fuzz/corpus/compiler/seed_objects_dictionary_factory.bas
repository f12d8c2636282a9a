' Dictionaries made by functions declared As Object: members of the call result are used at
' once, With works on a call, and a dictionary is passed on to procedures that fill and
' total it.
Function MakeDict() As Object
    Set MakeDict = CreateObject("Scripting.Dictionary")
End Function

Function Filled(n As Integer) As Object
    Dim d As Object, i As Integer
    Set d = MakeDict()
    For i = 1 To n
        d.Add "k" & i, i * i
    Next i
    Set Filled = d
End Function

Function Total(d As Object) As Long
    Dim i As Integer
    For i = 1 To d.Count
        Total = Total + d("k" & i)
    Next i
End Function

Sub AddMore(d As Object, key As String)
    d.Add key, Len(key)
End Sub

Sub Main
    Dim a As Object, b As Object
    Print MakeDict().Count; MakeDict.Count; Filled(4).Count; Filled(3).Item("k2")
    ' expect:  0  0  4  4 
    Set a = Filled(5)
    Print Total(a); a.Exists("k5"); a.Exists("k6")
    ' expect:  55 -1  0 
    With Filled(2)
        .Add "extra", 7
        Print .Count; .Item("extra"); .Item("k2")
    End With
    ' expect:  3  7  4 
    AddMore a, "seven"
    Print a.Count; a("seven")
    ' expect:  6  5 
    Set b = a
    b.Remove "k1"
    Print a.Count; b Is a
    ' expect:  5 -1 
    Set b = Nothing
    Print b Is Nothing; a Is Nothing; Filled(1) Is Nothing
    ' expect: -1  0  0 
End Sub
