' An Integer counter that runs up to 32767 overflows when Next steps it past the limit.
Sub Main
    Dim i As Integer, n As Integer
    For i = 32765 To 32767
        n = n + 1
        Print i
    Next i
    Print "not reached"
End Sub
' expect:  32765 
' expect:  32766 
' expect:  32767 
' error: 6 line 7
