' Option Compare Text: comparisons, sorting, InStr, StrComp and Like without regard to
' letter case.
Option Compare Text

Sub Main
    Print "abc" = "ABC"; "B" < "a"; "Zebra" < "apple"; "abc" < "ABD"
    ' expect: -1  0  0 -1 
    Dim w(1 To 5) As String, i As Integer, j As Integer, t As String, s As String
    w(1) = "pear": w(2) = "Apple": w(3) = "banana": w(4) = "apple": w(5) = "Cherry"
    For i = 1 To 4
        For j = 1 To 5 - i
            If w(j) > w(j + 1) Then t = w(j): w(j) = w(j + 1): w(j + 1) = t
        Next j
    Next i
    For i = 1 To 5
        s = s & w(i) & " "
    Next i
    Print s
    ' expect: Apple apple banana Cherry pear 
    Print InStr("Hello", "L"); StrComp("a", "A"); StrComp("a", "B"); InStr(1, "Hello", "L", 0)
    ' expect:  3  0 -1  0 
    Print "HELLO" Like "h*o"; "Hello" Like "HEL?O"; "Hello" Like "h*x"
    ' expect: -1 -1  0 
End Sub
