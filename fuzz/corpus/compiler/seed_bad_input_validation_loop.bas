' A user's validation loop: each text converted under On Error Resume Next, Err looked at
' after every conversion and cleared before the next one.
Sub Main
    Dim texts(1 To 5) As String, i As Integer, n As Integer, total As Long, bad As String
    texts(1) = "10": texts(2) = "x1": texts(3) = "25": texts(4) = "1 2": texts(5) = "70000"
    On Error Resume Next
    For i = 1 To 5
        Err = 0
        n = CInt(texts(i))
        If Err = 0 Then
            total = total + n
        Else
            bad = bad & CStr(i) & ":" & CStr(Err) & " "
        End If
    Next i
    Print total; bad
End Sub
' expect:  35 2:13 4:13 5:6 
