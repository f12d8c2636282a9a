' Whole arrays passed to procedures: the callee reads their bounds, fills them and
' ReDims a dynamic one, and the caller sees every change.
Function Sum(values() As Integer) As Long
    Dim i As Integer, s As Long
    For i = LBound(values) To UBound(values)
        s = s + values(i)
    Next i
    Sum = s
End Function

Sub Fill(values() As Integer, start As Integer)
    Dim i As Integer
    For i = LBound(values) To UBound(values)
        values(i) = start + i
    Next i
End Sub

Sub Grow(items() As String, n As Integer)
    ReDim Preserve items(1 To n)
    items(n) = "new" & CStr(n)
End Sub

Sub Main
    Dim fixed(1 To 4) As Integer, dyn() As Integer, words() As String
    Fill fixed, 10
    Print Sum(fixed); fixed(4)
    ReDim dyn(0 To 2)
    Fill dyn, 1
    Print Sum(dyn)
    ReDim words(1 To 1)
    words(1) = "first"
    Grow words, 3
    Print words(1) & "," & words(2) & "," & words(3); UBound(words)
End Sub
' expect:  50  14 
' expect:  6 
' expect: first,,new3 3 
