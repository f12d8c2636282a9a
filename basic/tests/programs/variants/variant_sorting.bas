' Variants compare by what they hold: numbers as numbers, texts as texts, so the same
' values sort differently once they are read in as text.
Function Joined(a() As Variant) As String
    Dim i As Integer, s As String
    For i = LBound(a) To UBound(a)
        s = s & a(i) & " "
    Next i
    Joined = s
End Function

Sub SortUp(a() As Variant)
    Dim i As Integer, j As Integer, t As Variant
    For i = LBound(a) To UBound(a) - 1
        For j = i + 1 To UBound(a)
            If a(j) < a(i) Then t = a(i): a(i) = a(j): a(j) = t
        Next j
    Next i
End Sub

Sub Main
    Dim nums(1 To 4) As Variant, texts(1 To 4) As Variant, i As Integer
    nums(1) = 5: nums(2) = 10: nums(3) = 9: nums(4) = 100
    For i = 1 To 4
        texts(i) = CStr(nums(i))
    Next i
    SortUp nums
    SortUp texts
    Print Joined(nums)
    ' expect: 5 9 10 100 
    Print Joined(texts)
    ' expect: 10 100 5 9 
    Print nums(1) < nums(2); texts(1) < texts(3); VarType(texts(1))
    ' expect: -1 -1  8 
End Sub
