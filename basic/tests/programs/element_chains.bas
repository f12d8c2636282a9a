' Array loops the machine runs as chained fused instructions behave as their plain
' instructions do: a Long counter with an Integer local multiplied or added, its Mod, the
' element stored at once; an element added to a Double accumulator; and the same
' statements failing on a subscript past the bounds (the upper one, and the lower one of
' a loop that counts down), an overflow of the product, and an element of another width.
' Whole statements too: an element added to a Long or Double local, a Long from a counter
' and constants stored into an element, failing on a subscript past the bounds, a sum or
' a constant's subtraction that overflows, and an accumulator that holds an infinity.
Type LongPair
    low As Long
    high As Long
End Type
Type OneDouble
    d As Double
End Type

Function Filled(first As Long, last As Long, factor As Integer) As String
    Dim a(1 To 4) As Long, i As Long, k As Integer, sum As Double
    On Error GoTo Refused
    k = factor
    For i = first To last
        a(i) = (i * k) Mod 7
    Next
    For i = 1 To 4
        sum = sum + a(i)
    Next
    For i = 1 To 4
        a(i) = i + k
    Next
    Filled = Str(sum) & Str(a(4))
    Exit Function
Refused:
    Filled = Filled & " error" & Str(Err) & " line" & Str(Erl)
    Resume Done
Done:
End Function

Function Halves(last As Long) As String
    Dim h(1 To 3) As Double, i As Long, sum As Double
    On Error GoTo Refused
    For i = 1 To 3
        h(i) = i / 2
    Next
    For i = 1 To last
        sum = sum + h(i)
    Next
    Halves = Str(sum)
    Exit Function
Refused:
    Halves = Halves & " error" & Str(Err) & " line" & Str(Erl)
    Resume Done
Done:
End Function

Function Downwards(last As Long) As String
    Dim a(1 To 4) As Long, i As Long
    On Error GoTo Refused
    For i = 4 To last Step -1
        a(i) = i
    Next
    Downwards = Str(a(1) + a(4))
    Exit Function
Refused:
    Downwards = " error" & Str(Err) & " line" & Str(Erl)
    Resume Done
Done:
End Function

Function Totals(start As Long, last As Long) As String
    Dim a(1 To 4) As Long, i As Long, total As Long, sum As Double
    On Error GoTo Refused
    For i = 1 To 4
        a(i) = i * 1000000 - 3
    Next
    total = start
    For i = 1 To last
        total = total + a(i)
    Next
    sum = total
    For i = 1 To 4
        sum = sum + a(i)
    Next
    Totals = Str(total) & Str(sum)
    Exit Function
Refused:
    Totals = " error" & Str(Err) & " line" & Str(Erl)
    Resume Done
Done:
End Function

Function Shifted(first As Long) As String
    Dim a(1 To 4) As Long, i As Long
    On Error GoTo Refused
    For i = first To 4
        a(i) = i * 2 - 2147483647
    Next
    Shifted = Str(a(4))
    Exit Function
Refused:
    Shifted = " error" & Str(Err) & " line" & Str(Erl)
    Resume Done
Done:
End Function

Function Infinite() As String
    Dim a(1 To 2) As Long, i As Long, sum As Double, halves As LongPair, whole As OneDouble
    On Error GoTo Refused
    halves.high = &H7FF00000
    LSet whole = halves
    sum = whole.d
    For i = 1 To 2
        sum = sum + a(i)
    Next
    Infinite = "no error"
    Exit Function
Refused:
    Infinite = " error" & Str(Err) & " line" & Str(Erl)
    Resume Done
Done:
End Function

Sub Main
    Print Filled(1, 4, 3) & "|" & Filled(1, 4, 32767) & "|" & Filled(-3, 4, 2)
    ' expect:  16 7| 0 32771| error 9 line 22
    Print Filled(1, 5, 3) & "|" & Filled(-1073741824, 4, 3)
    ' expect:  error 9 line 22| error 6 line 22
    Print Halves(3) & "|" & Halves(4)
    ' expect:  3| error 9 line 45
    Print Downwards(1) & "|" & Downwards(0)
    ' expect:  5| error 9 line 59
    Print Totals(0, 4) & "|" & Totals(0, 5) & "|" & Totals(2137483660, 4)
    ' expect:  9999988 19999976| error 9 line 77| error 6 line 77
    Print Shifted(1) & "|" & Shifted(0) & "|" & Shifted(-1)
    ' expect: -2147483639| error 9 line 95| error 6 line 95
    Print Infinite()
    ' expect:  error 6 line 112
End Sub
