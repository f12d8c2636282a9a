' Arrays at module level are shared by every procedure: one procedure fills them and
' another reads them; a dynamic one is sized in one procedure and used in another.
Dim squares(1 To 10) As Long
Dim letters() As String

Sub Build(n As Integer)
    Dim i As Integer
    For i = 1 To 10
        squares(i) = i * i
    Next i
    ReDim letters(1 To n)
    For i = 1 To n
        letters(i) = Chr(64 + i)
    Next i
End Sub

Function SumTo(k As Integer) As Long
    Dim i As Integer, s As Long
    For i = 1 To k
        s = s + squares(i)
    Next i
    SumTo = s
End Function

Function Joined() As String
    Dim i As Integer, s As String
    For i = LBound(letters) To UBound(letters)
        s = s & letters(i)
    Next i
    Joined = s
End Function

Sub Main
    Build 4
    Print SumTo(3); SumTo(10); Joined()
End Sub
' expect:  14  385 ABCD
