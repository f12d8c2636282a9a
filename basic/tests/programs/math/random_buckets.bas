' A thousand draws of Rnd after a fixed Randomize fall into four buckets about evenly;
' every value lies in [0, 1).
Sub Main
    Dim counts(0 To 3) As Integer, i As Integer, x As Single, inRange As Integer
    Randomize 7
    inRange = True
    For i = 1 To 1000
        x = Rnd
        If x < 0 Or x >= 1 Then inRange = False
        counts(Int(x * 4)) = counts(Int(x * 4)) + 1
    Next i
    Print counts(0); counts(1); counts(2); counts(3); inRange
    ' expect:  254  246  241  259 -1 
End Sub
