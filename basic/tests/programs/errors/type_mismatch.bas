' Type mismatch at run time: a Variant holding a text that is no number, stored into a
' numeric variable or used in arithmetic, is error 13 and the target keeps its value; a
' numeric text converts silently.
Sub Main
    Dim i As Integer, v As Variant, d As Double
    On Error Resume Next
    v = "12"
    i = v
    Print i; Err
    v = "twelve"
    i = v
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
