' Arrays of fixed-length strings: every element keeps its length, a short value is padded
' with blanks and a long one cut.
Sub Main
    Dim codes(1 To 3) As String * 3, i As Integer, s As String
    codes(1) = "a"
    codes(2) = "abcdef"
    For i = 1 To 2
        s = s & "[" & codes(i) & "]"
    Next i
    Print s; Len(codes(1)); Len(codes(3))
    codes(3) = codes(2) & "x"
    Print codes(3) & "|" & Trim(codes(1)) & "|"
End Sub
' expect: [a  ][abc] 3  3 
' expect: abc|a|
