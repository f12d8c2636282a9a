' Errors a user meets with late-bound objects, each caught by a handler in the procedure:
' a member the object does not have (438), an error the object reports itself (440 for a
' key added twice), and a variable that holds Nothing (91).
Sub Try(kind As Integer)
    Dim d As Object, x As Variant
    On Error GoTo Failed
    If kind <> 3 Then Set d = CreateObject("Scripting.Dictionary")
    Select Case kind
        Case 1
            x = d.NoSuchMember
        Case 2
            d.Add "k", 1
            d.Add "k", 2
        Case 3
            x = d.Count
        Case Else
            x = d.Count
    End Select
    Print "no error"; kind
    Exit Sub
Failed:
    Print kind; Err
    Exit Sub
End Sub

Sub Main
    Try 1
    Try 2
    Try 3
    Try 4
End Sub
' expect:  1  438 
' expect:  2  440 
' expect:  3  91 
' expect: no error 4 
