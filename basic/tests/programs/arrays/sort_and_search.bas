' A user's sort: words in a dynamic array sorted by a bubble sort in a procedure, then
' found again by a binary search.
Sub SortWords(w() As String)
    Dim i As Integer, j As Integer, t As String
    For i = LBound(w) To UBound(w) - 1
        For j = LBound(w) To UBound(w) - 1 - (i - LBound(w))
            If w(j) > w(j + 1) Then
                t = w(j)
                w(j) = w(j + 1)
                w(j + 1) = t
            End If
        Next j
    Next i
End Sub

Function Find(w() As String, key As String) As Integer
    Dim lo As Integer, hi As Integer, m As Integer
    lo = LBound(w)
    hi = UBound(w)
    Find = -1
    Do While lo <= hi
        m = (lo + hi) \ 2
        If w(m) = key Then
            Find = m
            Exit Function
        ElseIf w(m) < key Then
            lo = m + 1
        Else
            hi = m - 1
        End If
    Loop
End Function

Sub Main
    Dim words() As String, i As Integer, s As String
    ReDim words(1 To 6)
    words(1) = "pear": words(2) = "apple": words(3) = "fig"
    words(4) = "kiwi": words(5) = "banana": words(6) = "cherry"
    SortWords words
    For i = 1 To 6
        s = s & words(i) & " "
    Next i
    Print s
    Print Find(words, "fig"); Find(words, "apple"); Find(words, "mango")
End Sub
' expect: apple banana cherry fig kiwi pear 
' expect:  4  1 -1 
