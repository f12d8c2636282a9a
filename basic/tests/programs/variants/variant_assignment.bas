' A Variant's value assigned to typed variables is converted when the statement runs:
' texts are read as numbers, fractions rounded, dates become serials or date text; what
' does not fit or is no number is an error.
Sub Main
    Dim v As Variant, i As Integer, l As Long, s As String, d As Double
    v = "12": i = v
    Print i; VarType(v)
    ' expect:  12  8 
    v = 3.7: i = v
    Print i
    ' expect:  4 
    v = #1/1/2000#: l = v: s = v
    Print l; s
    ' expect:  36526 1/1/2000
    v = 12.5: s = v
    Print s; "|"
    ' expect: 12.5|
    v = CCur(1.5): d = v: s = v
    Print d; s
    ' expect:  1.5 1.5
    v = "1e3": d = v
    Print d
    ' expect:  1000 
    Dim e As Variant
    s = e
    Print "[" & s & "]"
    ' expect: []
    On Error Resume Next
    v = "abc": i = v
    Print "text to integer"; Err
    ' expect: text to integer 13 
    Err = 0
    v = 70000: i = v
    Print "70000 to integer"; Err
    ' expect: 70000 to integer 6 
    Err = 0
    v = Null: s = v
    Print "null to text"; Err
    ' expect: null to text 94 
End Sub
