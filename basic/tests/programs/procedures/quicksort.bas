' A recursive quicksort of a Long array passed by reference, each call sorting the part
' between the bounds it was given.
Sub QuickSort(a() As Long, lo As Integer, hi As Integer)
    Dim i As Integer, j As Integer, pivot As Long, t As Long
    If lo >= hi Then Exit Sub
    pivot = a((lo + hi) \ 2)
    i = lo
    j = hi
    Do While i <= j
        Do While a(i) < pivot
            i = i + 1
        Loop
        Do While a(j) > pivot
            j = j - 1
        Loop
        If i <= j Then
            t = a(i): a(i) = a(j): a(j) = t
            i = i + 1
            j = j - 1
        End If
    Loop
    QuickSort a, lo, j
    QuickSort a, i, hi
End Sub

Sub Main
    Dim a(1 To 9) As Long, i As Integer, s As String
    a(1) = 50: a(2) = 3: a(3) = 99: a(4) = -7: a(5) = 3: a(6) = 12: a(7) = 0: a(8) = 1000: a(9) = 8
    QuickSort a, 1, 9
    For i = 1 To 9: s = s & CStr(a(i)) & " ": Next i
    Print s
End Sub
' expect: -7 0 3 3 8 12 50 99 1000 
