' Type mismatch at run time: a text that is no number stored into a numeric variable, or
' used in arithmetic through a Variant, is error 13 and the target keeps its value; a
' numeric text converts silently.
Sub Main
    Dim i As Integer, s As String, v As Variant, d As Double
    On Error Resume Next
    s = "12"
    i = s
    Print i; Err
    s = "twelve"
    i = s
    Print i; Err
    Err = 0
    v = "abc"
    d = v + 1
    Print d; Err
    Err = 0
    v = "4"
    d = v * 2
    Print d; Err
End Sub
' expect:  12  0 
' expect:  12  13 
' expect:  0  13 
' expect:  8  0 
