' Overflow: Integer arithmetic past 32767, Long arithmetic past 2147483647, a value stored
' into a narrower variable and the negation of -32768 are error 6; the target keeps its
' value.
Sub Main
    Dim i As Integer, l As Long, d As Double
    On Error Resume Next
    i = 32767
    i = i + 1
    Print i; Err
    Err = 0
    l = 2147483647
    l = l * 2
    Print l; Err
    Err = 0
    d = 1E+10
    i = d
    Print i; Err
    Err = 0
    i = -32768
    i = -i
    Print i; Err
End Sub
' expect:  32767  6 
' expect:  2147483647  6 
' expect:  32767  6 
' expect: -32768  6 
