' Functions that take and give Variants: a lookup that answers different types (Empty
' when nothing matches), and a sum whose type follows its arguments.
Function Lookup(key As String) As Variant
    Select Case key
    Case "one": Lookup = 1
    Case "pi": Lookup = 3.14159
    Case "who": Lookup = "Ada"
    Case "none": Lookup = Null
    End Select
End Function

Function Total(a As Variant, b As Variant) As Variant
    Total = a + b
End Function

Sub Main
    Dim keys(1 To 5) As String, i As Integer, s As String, r As Variant
    keys(1) = "one": keys(2) = "pi": keys(3) = "who": keys(4) = "none": keys(5) = "missing"
    For i = 1 To 5
        r = Lookup(keys(i))
        s = s & keys(i) & "=" & VarType(r) & " "
    Next i
    Print s
    ' expect: one=2 pi=5 who=8 none=1 missing=0 
    Print Total(2, 3); Total("2", "3"); Total(2, "3"); Total(CCur(1.5), 1); IsNull(Total(Null, 1)); Total(#1/1/2000#, 1)
    ' expect:  5 23 5  2.5 -1 1/2/2000
    Print IsEmpty(Lookup("x")); Lookup("pi") * 2
    ' expect: -1  6.28318 
End Sub
