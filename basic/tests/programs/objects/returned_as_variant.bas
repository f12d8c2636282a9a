' A function that makes a dictionary and hands it back As Variant: the caller Sets it into
' an object variable and uses it; each call makes a new one.
Function MakeDict(first As String) As Variant
    Dim d As Object
    Set d = CreateObject("Scripting.Dictionary")
    d.Add first, Len(first)
    Set MakeDict = d
End Function

Sub Main
    Dim a As Object, b As Object
    Set a = MakeDict("apple")
    Set b = MakeDict("kiwi")
    Print a.Count; a("apple"); b("kiwi"); a Is b
    a.Add "more", 1
    Print a.Count; b.Count
End Sub
' expect:  1  5  4  0 
' expect:  2  1 
