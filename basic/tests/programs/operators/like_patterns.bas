' Like with *, ?, #, lists, negated lists and ranges (binary comparison), used to
' filter a list of codes; a Null operand gives Null and a broken list is error 93.
Sub Main
    Print "abc" Like "a*c"; "abc" Like "a[!b]c"; "ABC" Like "a?c"; "a1c" Like "a#c"; "Smith" Like "S*th"
    ' expect: -1  0  0 -1 -1 
    Print "x" Like "[a-z]"; "X" Like "[a-z]"; "" Like "*"; "abc" Like "ab"; "aXb" Like "a[XYZ]b"
    ' expect: -1  0 -1  0 -1 
    Dim codes(1 To 6) As String, i As Integer, s As String
    codes(1) = "A12": codes(2) = "B7": codes(3) = "C99"
    codes(4) = "D10": codes(5) = "a55": codes(6) = "B100"
    For i = 1 To 6
        If codes(i) Like "[A-C]##" Then s = s & codes(i) & " "
    Next i
    Print s
    ' expect: A12 C99 
    Dim v As Variant
    v = Null
    Print IsNull(v Like "a*")
    ' expect: -1 
    On Error Resume Next
    v = "ab" Like "a[b"
    Print "bad pattern"; Err
    ' expect: bad pattern 93 
End Sub
