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
    ' Variants holding Strings compare the same way, in expressions and in Select Case;
    ' numbers in Variants still compare as numbers.
    Dim v As Variant, w As Variant
    v = "ABC": w = "abd"
    Print (v = "abc"); (v < w); (v <> "abc"); (v >= "ABC"); (v = w)
    ' expect: -1 -1  0 -1  0 
    Select Case v
    Case "abc": Print "matched"
    Case Else: Print "else"
    End Select
    ' expect: matched
End Sub
