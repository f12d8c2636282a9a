' Reversing an array in place, and copying it element by element into a second array
' with other bounds through a loop that steps down.
Sub Main
    Dim a(1 To 5) As Integer, b(10 To 14) As Integer, i As Integer, t As Integer, s As String
    For i = 1 To 5: a(i) = i * i: Next i
    For i = 1 To 2
        t = a(i): a(i) = a(6 - i): a(6 - i) = t
    Next i
    For i = 5 To 1 Step -1
        b(15 - i) = a(i)
    Next i
    For i = 10 To 14: s = s & CStr(b(i)) & ",": Next i
    Print s
End Sub
' expect: 1,4,9,16,25,
