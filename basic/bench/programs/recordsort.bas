' A record sort written as ordinary code: 5,000 records of a Type with a Long and a
' String member, in a fixed-size array, Shell sorted by the Long, moving whole records.
' Units are records filled and sorted.
' units: 5000
Type Entry
    Id As Long
    Label As String
End Type

Function Bench() As Double
    Dim table(1 To 5000) As Entry, held As Entry
    Dim i As Long, j As Long, gap As Long, seed As Long, sum As Double
    seed = 12345
    For i = 1 To 5000
        seed = (seed * 1103 + 12345) Mod 65536
        table(i).Id = seed
        table(i).Label = "n" & CStr(seed)
    Next
    gap = 1
    Do While gap < 5000 \ 3
        gap = gap * 3 + 1
    Loop
    Do While gap > 0
        For i = gap + 1 To 5000
            held = table(i)
            j = i
            Do While j > gap
                If table(j - gap).Id <= held.Id Then Exit Do
                table(j) = table(j - gap)
                j = j - gap
            Loop
            table(j) = held
        Next
        gap = gap \ 3
    Loop
    For i = 1 To 5000 Step 7
        sum = sum + table(i).Id * i + Len(table(i).Label)
    Next
    Bench = sum
End Function
