' A record at module level updated by a procedure, and a With block inside a loop over an
' array of records.
Type Stats
    count As Integer
    sum As Double
    high As Double
End Type

Dim st As Stats

Sub Add(x As Double)
    st.count = st.count + 1
    st.sum = st.sum + x
    If st.count = 1 Or x > st.high Then st.high = x
End Sub

Sub Main
    Dim points(1 To 3) As Stats, i As Integer
    Add 4
    Add 9.5
    Add 2
    Print st.count; st.sum; st.high; st.sum / st.count
    For i = 1 To 3
        With points(i)
            .count = i
            .sum = i * 1.5
        End With
    Next i
    Print points(2).count; points(3).sum
End Sub
' expect:  3  15.5  9.5  5.16666666666667 
' expect:  2  4.5 
