' An integer loop: units are loop turns.
' units: 3000000
Function Bench() As Double
    Dim i As Long, s As Long
    For i = 1 To 3000000
        s = (s + i * 7) Mod 1000003
    Next
    Bench = s
End Function
