' Two variables that both hold Nothing are the same reference; a With block on a variable
' that holds Nothing fails with 91 at its first member, and a Variant parameter given an
' object compares equal to it with Is.
Function Same(v As Variant, o As Object) As Integer
    Same = v Is o
End Function

Sub Main
    Dim a As Object, b As Object, d As Object
    Print a Is b
    Set d = CreateObject("Scripting.Dictionary")
    Print a Is d; Same(d, d)
    On Error Resume Next
    With a
        .Add "k", 1
        Print Err
    End With
End Sub
' expect: -1 
' expect:  0 -1 
' expect:  91 
