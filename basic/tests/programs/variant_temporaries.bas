' A Variant temporary (Str's argument) and a later statement's Integer temporary (depth + 1,
' passed by reference) must not share frame bytes: once depth + 1 reached 8, the number
' read as a Variant holding text, and the next Variant argument freed that "text".
Function Nest(a As Long, b As String, depth As Integer) As Variant
    Dim s As String
    s = Str(Len(Trim$(" a b ")))
    If depth < 9 Then Nest = Nest(a + 1, b, depth + 1)
    Nest = String$(2, Trim$(b) & "z") & s & Str(a)
End Function

Sub Main
    Print Nest(0, "", 0)
    Print Nest(5, "y", 7)
End Sub
' expect: zz 3 0
' expect: yy 3 5
