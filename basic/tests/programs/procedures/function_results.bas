' Function results: the declared type's empty value when nothing was assigned, Exit
' Function keeping the result set so far, and functions called as statements.
Dim calls As Integer

Function Half(x As Double) As Double
    calls = calls + 1
    Half = x / 2
End Function

Function Zero() As Integer
End Function

Function Blank() As String
End Function

Function Untyped()
End Function

Function Sign(n As Long) As String
    Sign = "zero"
    If n = 0 Then Exit Function
    If n < 0 Then
        Sign = "negative"
        Exit Function
    End If
    Sign = "positive"
End Function

Sub Main
    Print Half(5); Zero(); "[" & Blank() & "]"; IsEmpty(Untyped())
    ' expect:  2.5  0 []-1 
    Print Sign(-4) & " " & Sign(0) & " " & Sign(9)
    ' expect: negative zero positive
    Half 3
    Call Half(7)
    Print calls
    ' expect:  3 
End Sub
