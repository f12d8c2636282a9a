' Joining texts with & and +: numbers become their shortest text, Null joins as nothing,
' and + joins when a String meets a Variant but adds two Variants that hold numbers.
Sub Main
    Dim s As String, n As Integer, d As Double
    s = "n=": n = 42: d = 2.5
    Print s & n; " "; s & d; " "; s & -n
    ' expect: n=42 n=2.5 n=-42
    Print "[" & 0.5 & "][" & -0.25 & "][" & 1E+20 & "][" & 123456789012345678 & "]"
    ' expect: [.5][-.25][1E+20][1.23456789012346E+17]
    Print "[" & CSng(1 / 3) & "][" & CCur(2.5) & "][" & 100000 & "]"
    ' expect: [.3333333][2.5][100000]
    Print "ab" + "cd"; " "; "x" & "" & "y"
    ' expect: abcd xy
    Dim v As Variant, w As Variant
    v = 5: w = "3"
    Print v + w; v & w; " "; v + "3"
    ' expect:  8 53 53
    v = Null
    Print "x" & v & "y"; " "; v + "z"; " "; IsNull(v & v)
    ' expect: xy z -1 
End Sub
