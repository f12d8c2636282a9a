' Nothing given to an As Object parameter and an object variable that was never Set are
' both seen as Nothing by the callee, which then leaves the members alone.
Function Describe(o As Object) As String
    If o Is Nothing Then
        Describe = "none"
    Else
        Describe = CStr(o.Count)
    End If
End Function

Sub Main
    Dim d As Object, unset As Object
    Set d = CreateObject("Scripting.Dictionary")
    d.Add "k", 1
    Print Describe(Nothing) & " " & Describe(unset) & " " & Describe(d)
End Sub
' expect: none none 1
