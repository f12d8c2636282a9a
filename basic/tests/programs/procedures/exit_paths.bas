' Leaving early: Exit For and Exit Do end only their loop; Exit Sub and Exit Function end
' the procedure from inside nested loops.
Function FirstOver(limit As Integer) As Integer
    Dim i As Integer, j As Integer
    For i = 1 To 10
        For j = 1 To 10
            If i * j > limit Then
                FirstOver = i * 100 + j
                Exit Function
            End If
        Next j
    Next i
    FirstOver = -1
End Function

Sub Walk(stopAt As Integer)
    Dim n As Integer
    Do
        n = n + 1
        If n = stopAt Then
            Print "stopped at" & Str(n)
            Exit Sub
        End If
    Loop While n < 5
    Print "walked to" & Str(n)
End Sub

Sub Main
    Dim i As Integer, k As Integer, s As String
    For i = 1 To 10
        If i = 4 Then Exit For
        s = s & CStr(i)
    Next i
    Print s; i
    Do While k < 100
        k = k + 7
        If k Mod 5 = 0 Then Exit Do
    Loop
    Print k
    Print FirstOver(20); FirstOver(200)
    Walk 3
    Walk 9
End Sub
' expect: 123 4 
' expect:  35 
' expect:  307 -1 
' expect: stopped at 3
' expect: walked to 5
