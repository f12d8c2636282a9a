' Checking a text before converting it: IsNumeric says whether CDbl takes it, and Val of
' the others never fails.
Sub Main
    Dim t(1 To 6) As String, i As Integer, s As String
    t(1) = "3.5": t(2) = " 42 ": t(3) = "4x": t(4) = "1e3": t(5) = ".": t(6) = "-"
    For i = 1 To 6
        If IsNumeric(t(i)) Then s = s & "[" & CStr(CDbl(t(i))) & "]" Else s = s & "[no " & CStr(Val(t(i))) & "]"
    Next i
    Print s
End Sub
' expect: [3.5][42][no 4][1000][0][no 0]
