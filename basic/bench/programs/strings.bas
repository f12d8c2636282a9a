' String building by single characters to 10,000 characters, then scans with Mid and
' units: 100000
' InStr; repeated 10 times. Units are characters appended.
Function Bench() As Double
    Dim s As String, i As Long, p As Long, count As Double, round As Integer
    For round = 1 To 10
        s = ""
        For i = 1 To 10000
            s = s & Chr$(65 + (i Mod 26))
        Next
        For i = 1 To 10000
            If Mid$(s, i, 1) = "Z" Then count = count + 1
        Next
        p = 1
        Do
            p = InStr(p, s, "XYZ")
            If p = 0 Then Exit Do
            count = count + p
            p = p + 1
        Loop
    Next
    Bench = count + Len(s)
End Function
