' Two- and three-dimensional arrays: filled in nested loops, summed by rows and by a
' column, and a dynamic one sized in two dimensions by ReDim.
Sub Main
    Dim grid(1 To 3, 1 To 4) As Integer, cube(1, 1, 1) As Long, m() As Double
    Dim r As Integer, c As Integer, k As Integer, s As String
    For r = 1 To 3
        For c = 1 To 4
            grid(r, c) = r * 10 + c
        Next c
    Next r
    For r = 1 To 3
        k = 0
        For c = 1 To 4
            k = k + grid(r, c)
        Next c
        s = s & CStr(k) & " "
    Next r
    Print s
    k = 0
    For r = 1 To 3
        k = k + grid(r, 2)
    Next r
    Print k
    cube(1, 0, 1) = 7
    cube(0, 1, 1) = 8
    Print cube(1, 0, 1) * 10 + cube(0, 1, 1); cube(1, 1, 1)
    ReDim m(2, 3)
    m(2, 3) = 1.5
    Print UBound(m, 1); UBound(m, 2); m(2, 3)
End Sub
' expect: 50 90 130 
' expect:  66 
' expect:  78  0 
' expect:  2  3  1.5 
