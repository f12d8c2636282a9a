' Nothing and Is: an object variable starts as Nothing, Set makes two variables refer to
' one object, Set to Nothing lets go, and a member of Nothing is error 91.
Sub Main
    Dim a As Object, b As Object, c As Object
    Print a Is Nothing
    Set a = CreateObject("Scripting.Dictionary")
    Set b = a
    Set c = CreateObject("Scripting.Dictionary")
    Print a Is Nothing; a Is b; a Is c
    b.Add "x", 1
    Print a.Count; c.Count
    Set a = Nothing
    Print a Is Nothing; b.Count
    On Error Resume Next
    a.Add "y", 2
    Print Err
    On Error GoTo 0
    Print a.Count
End Sub
' expect: -1 
' expect:  0 -1  0 
' expect:  1  0 
' expect: -1  1 
' expect:  91 
' error: 91 line 18
