' StrComp gives -1, 0 or 1: bytes by default, letter case ignored with compare 1; a
' case-insensitive sort in a module that otherwise compares bytes.
Sub Main
    Print StrComp("abc", "abd"); StrComp("b", "a"); StrComp("A", "a"); StrComp("A", "a", 1); StrComp("a", "B", 1); StrComp("a", "B", 0); StrComp("x", "x")
    ' expect: -1  1 -1  0 -1  1  0 
    Dim w(1 To 4) As String, i As Integer, j As Integer, t As String, s As String
    w(1) = "delta": w(2) = "Charlie": w(3) = "bravo": w(4) = "Alpha"
    For i = 1 To 3
        For j = i + 1 To 4
            If StrComp(w(i), w(j), 1) > 0 Then t = w(i): w(i) = w(j): w(j) = t
        Next j
    Next i
    For i = 1 To 4
        s = s & w(i) & " "
    Next i
    Print s
    ' expect: Alpha bravo Charlie delta 
    Dim r As Variant
    On Error Resume Next
    r = StrComp("a", "b", 2)
    Print "compare 2"; Err
    ' expect: compare 2 5 
End Sub
