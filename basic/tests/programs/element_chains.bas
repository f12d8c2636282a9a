' Array loops the machine runs as chained fused instructions behave as their plain
' instructions do: a Long counter with an Integer local multiplied or added, its Mod, the
' element stored at once; an element added to a Double accumulator; and the same
' statements failing on a subscript past the bounds (the upper one, and the lower one of
' a loop that counts down), an overflow of the product, and an element of another width.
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

Sub Main
    Print Filled(1, 4, 3) & "|" & Filled(1, 4, 32767) & "|" & Filled(-3, 4, 2)
    ' expect:  16 7| 0 32771| error 9 line 11
    Print Filled(1, 5, 3) & "|" & Filled(-1073741824, 4, 3)
    ' expect:  error 9 line 11| error 6 line 11
    Print Halves(3) & "|" & Halves(4)
    ' expect:  3| error 9 line 34
    Print Downwards(1) & "|" & Downwards(0)
    ' expect:  5| error 9 line 48
End Sub
