' A parser written as ordinary code: a line of 2,000 fields built with CStr and &, walked
' field by field with InStr and Mid$, each field's key read with UCase$ and Left$ and its
' number with CLng; repeated 5 times. Units are fields parsed.
' units: 10000
Function Bench() As Double
    Dim text As String, field As String, key As String, i As Long, p As Long, q As Long
    Dim total As Double, round As Integer
    For round = 1 To 5
        text = ""
        For i = 1 To 2000
            text = text & "k" & CStr(i * 7 + round) & ","
        Next
        p = 1
        Do
            q = InStr(p, text, ",")
            If q = 0 Then Exit Do
            field = Mid$(text, p, q - p)
            key = UCase$(Left$(field, 1))
            If key = "K" Then total = total + CLng(Mid$(field, 2))
            p = q + 1
        Loop
    Next
    Bench = total + Len(text)
End Function
