' A late-bound member call may leave an argument out: the member gets it as omitted.
' Made on a variable that holds Nothing, such a call stops with 91 as any other does.
Sub Main
    Dim e As Object, x As Variant
    On Error Resume Next
    e.Add "k", , 3
    Print Err
    Err = 0
    With e
        Call .Add("k", , 3)
        Print Err
        Err = 0
        x = .Item(, 2)
    End With
    Print Err
End Sub
' expect:  91 
' expect:  91 
' expect:  91 
