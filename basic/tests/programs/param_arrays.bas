' ParamArray: a procedure takes any number of arguments after its fixed ones, as a
' Variant array from 0; with none given the array is empty (UBound -1).
Function Sum(ParamArray values() As Variant) As Long
    Dim i As Integer, total As Long
    For i = LBound(values) To UBound(values)
        total = total + values(i)
    Next i
    Sum = total
End Function

Sub Describe(title As String, ParamArray items())
    Dim i As Integer, text As String, counter As Counter
    text = title & ":" & (UBound(items) + 1)
    For i = 0 To UBound(items)
        If VarType(items(i)) = 9 Then
            Set counter = items(i)
            text = text & " [" & counter.Value & "]"
        Else
            text = text & " " & items(i)
        End If
    Next i
    Print text
End Sub

Sub Main
    Print Sum(1, 2, 3); Sum(); Sum(40000, 2.5)
    ' expect:  6  0  40002 
    Describe "none"
    ' expect: none:0
    Dim n As Integer, c As New Counter
    n = 7
    c.Value = 9
    Describe "mixed", n, "text", c, n * 2
    ' expect: mixed:4 7 text [9] 14
    Print Sum(Sum(1, 1), Sum(2)) + 1
    ' expect:  5 
End Sub
