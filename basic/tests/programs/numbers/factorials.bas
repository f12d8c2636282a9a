' Factorials in Long until they overflow, then in Double, which keeps 15 digits.
Function FactL(n As Integer) As Long
    Dim i As Integer, r As Long
    r = 1
    For i = 2 To n: r = r * i: Next i
    FactL = r
End Function

Function FactD(n As Integer) As Double
    Dim i As Integer, r As Double
    r = 1
    For i = 2 To n: r = r * i: Next i
    FactD = r
End Function

Sub Main
    Print FactL(10); FactL(12); FactD(13); FactD(20); FactD(25)
    ' expect:  3628800  479001600  6227020800  2.43290200817664E+18  1.5511210043331E+25 
    Dim l As Long
    On Error Resume Next
    l = FactL(13)
    Print "13! in a Long"; Err
    ' expect: 13! in a Long 6 
    Err = 0
    Dim p As Long, n As Integer
    p = 1
    For n = 1 To 40
        p = p * 2
        If Err Then Exit For
    Next n
    Print "doubling overflowed at"; n; p
    ' expect: doubling overflowed at 31  1073741824 
End Sub
