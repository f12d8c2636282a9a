' Option Compare Text: String comparisons, folded constants and Select Case ignore the
' letter case; without the option each of these lines would print the opposite.
Option Compare Text

Function Where(s As String) As String
    Select Case s
    Case "ABC": Where = "abc"
    Case "A" To "C": Where = "a to c"
    Case Is > "X": Where = "after x"
    Case Else: Where = "else"
    End Select
End Function

Sub Main
    Dim a As String, b As String
    a = "abc": b = "ABC"
    Print (a = b); (a <> b); (a < "ABD"); (a <= b); (a > b); (a >= "ABD")
    ' expect: -1  0 -1 -1  0  0 
    Print ("a" = "A"); ("b" < "C")
    ' expect: -1 -1 
    Print Where("aBc"); " "; Where("b"); " "; Where("y")
    ' expect: abc a to c after x
End Sub
