' Text work written as ordinary code: numbers formatted with Format from Variant
' arithmetic and written into a fixed-width buffer with Mid$ assignment; 10 rounds of
' 1,000. Units are numbers formatted.
' units: 10000
Function Bench() As Double
    Dim buf As String, s As String, v As Variant, w As Variant
    Dim i As Long, round As Integer, total As Double
    For round = 1 To 10
        buf = Space$(800)
        v = round
        For i = 1 To 1000
            w = i * 0.5
            v = v + w * 3 - i
            s = Format(w, "0.00")
            Mid$(buf, ((i - 1) Mod 100) * 8 + 1, Len(s)) = s
        Next
        total = total + v + Asc(Mid$(buf, 3, 1)) + Len(Trim$(buf))
    Next
    Bench = total
End Function
