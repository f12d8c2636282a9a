' Named arguments: in any order after the positional ones, leaving optional parameters
' out, for Subs, Functions and declared procedures alike.
Declare Function MultiplyLongs Lib "elvane_declare_test" (ByVal a As Long, ByVal b As Long) As Long

Function Describe(first As Integer, Optional second, Optional third) As String
    Dim text As String
    text = "first=" & first
    If IsMissing(second) Then text = text & " second missing" Else text = text & " second=" & second
    If IsMissing(third) Then text = text & " third missing" Else text = text & " third=" & third
    Describe = text
End Function

Sub Scale(value As Double, factor As Double)
    value = value * factor
End Sub

Sub Main
    Dim d As Double
    Print Describe(1, third:=3)
    ' expect: first=1 second missing third=3
    Print Describe(third:="c", first:=7, second:="b")
    ' expect: first=7 second=b third=c
    Print Describe(first:=2)
    ' expect: first=2 second missing third missing
    d = 2
    Scale factor:=5, value:=d
    Print d
    ' expect:  10 
    Call Scale(d, factor:=0.5)
    Print d
    ' expect:  5 
    Print MultiplyLongs(b:=6, a:=7)
    ' expect:  42 
End Sub
