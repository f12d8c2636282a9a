' Text comparison without Option Compare: byte order, so capitals sort before small
' letters, a prefix sorts first and trailing blanks count; a small sort shows it.
Sub Main
    Print "abc" < "abd"; "abc" < "ab"; "B" < "a"; "" < "a"; "a" = "a "; "Zebra" < "apple"
    ' expect: -1  0 -1 -1  0 -1 
    Dim w(1 To 5) As String, i As Integer, j As Integer, t As String, s As String
    w(1) = "pear": w(2) = "Apple": w(3) = "banana": w(4) = "apple": w(5) = "Cherry"
    For i = 1 To 4
        For j = 1 To 5 - i
            If w(j) > w(j + 1) Then t = w(j): w(j) = w(j + 1): w(j + 1) = t
        Next j
    Next i
    For i = 1 To 5
        s = s & w(i) & " "
    Next i
    Print s
    ' expect: Apple Cherry apple banana pear 
    Print UCase("apple") = UCase("APPLE"); "10" > "9"; Chr(65) < Chr(97)
    ' expect: -1  0 -1 
End Sub
