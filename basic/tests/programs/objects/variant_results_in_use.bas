' Functions As Variant that hand back an object or Nothing: their result goes straight to
' an As Object parameter, into Is, and into Set, without a variable in between.
Dim made As Integer

Function MakeDict() As Variant
    made = made + 1
    Set MakeDict = CreateObject("Scripting.Dictionary")
End Function

Function NoDict() As Variant
    Set NoDict = Nothing
End Function

Function Sized(o As Object) As Long
    o.Add "k" & CStr(o.Count), 1
    Sized = o.Count
End Function

Sub Main
    Dim d As Object
    Print Sized(MakeDict()); made
    Print NoDict() Is Nothing; MakeDict() Is Nothing
    Set d = NoDict()
    Print d Is Nothing
    Set d = MakeDict()
    Print Sized(d); Sized(d); made
End Sub
' expect:  1  1 
' expect: -1  0 
' expect: -1 
' expect:  1  2  3 
