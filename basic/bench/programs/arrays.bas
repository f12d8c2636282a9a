' A 30,000-element array filled and summed 20 times. Units are element visits.
' units: 1200000
Function Bench() As Double
    Dim a(1 To 30000) As Long, i As Long, round As Integer, sum As Double
    For round = 1 To 20
        For i = 1 To 30000
            a(i) = (i * round) Mod 1000
        Next
        For i = 1 To 30000
            sum = sum + a(i)
        Next
    Next
    Bench = sum
End Function
