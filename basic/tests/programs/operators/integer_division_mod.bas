' Integer division and Mod: the quotient is truncated toward zero, the remainder takes
' the sign of the dividend, and non-whole operands are rounded first (halves to even).
Sub Main
    Print 17 \ 5; 17 Mod 5; -17 \ 5; -17 Mod 5; 17 \ -5; 17 Mod -5
    ' expect:  3  2 -3 -2 -3  2 
    Print 7.9 \ 2; 7.5 Mod 2; 6.5 \ 1; 2.5 Mod 10
    ' expect:  4  0  6  2 
    Dim i As Integer, s As String
    For i = -3 To 3
        s = s & Str(i Mod 2)
    Next i
    Print s
    ' expect: -1 0-1 0 1 0 1
    Dim big As Long
    big = 100000
    Print big \ 7; big Mod 7; (big \ 7) * 7 + big Mod 7; big \ 7 * 7
    ' expect:  14285  5  100000  2040 
    Dim minutes As Integer
    minutes = 135
    Print Str(minutes \ 60) & "h" & Str(minutes Mod 60) & "m"
    ' expect:  2h 15m
End Sub
