' A floating-point loop: units are loop turns.
' units: 1000000
Function Bench() As Double
    Dim d As Double, x As Double
    For d = 1 To 1000000
        x = x + 1 / (d * d) + Sqr(d) * 0.000001
    Next
    Bench = x
End Function
