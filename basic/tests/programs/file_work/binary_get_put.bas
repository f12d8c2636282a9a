' A Binary file: Put writes the bytes of numbers and strings at the byte given or after
' the last, Get reads them back, Seek and Loc follow the position and Lof gives the size;
' bytes past the end read as zero.
Sub Main
    Dim i As Integer, l As Long, d As Double, s As String, f As String * 4
    Dim i2 As Integer, l2 As Long, d2 As Double
    Open "data.bin" For Binary As #1
    i = 513
    l = -2
    d = 2.25
    s = "hello"
    Put #1, , i
    Put #1, , l
    Put #1, , d
    Put #1, , s
    Print Lof(1); Seek(1); Loc(1)
    Get #1, 1, i2
    Get #1, , l2
    Get #1, , d2
    Get #1, , f
    Print i2; l2; d2; f
    s = Space(3)
    Get #1, 16, s
    Print s
    Get #1, 30, l2
    Print l2; Lof(1)
    Close #1
End Sub
' expect:  19  20  19 
' expect:  513 -2  2.25 hell
' expect: ell
' expect:  0  19 
