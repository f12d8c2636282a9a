' Select Case with lists, ranges, Is relations, strings and Case Else; the selector is
' evaluated once and the first matching Case wins.
Dim calls As Integer

Function NextValue(v As Integer) As Integer
    calls = calls + 1
    NextValue = v
End Function

Function Kind(n As Integer) As String
    Select Case n
    Case 0
        Kind = "zero"
    Case 1, 3, 5 To 7
        Kind = "small odd or 5-7"
    Case 2, 4
        Kind = "small even"
    Case Is < 0
        Kind = "negative"
    Case 8 To 10, Is > 100
        Kind = "8-10 or big"
    Case Else
        Kind = "other"
    End Select
End Function

Function Fruit(s As String) As Integer
    Select Case s
    Case "apple", "pear": Fruit = 1
    Case "a" To "m": Fruit = 2
    Case Else: Fruit = 3
    End Select
End Function

Sub Main
    Dim i As Integer
    For i = -1 To 11
        Print Str(i) & " " & Kind(i)
    Next i
    ' expect: -1 negative
    ' expect:  0 zero
    ' expect:  1 small odd or 5-7
    ' expect:  2 small even
    ' expect:  3 small odd or 5-7
    ' expect:  4 small even
    ' expect:  5 small odd or 5-7
    ' expect:  6 small odd or 5-7
    ' expect:  7 small odd or 5-7
    ' expect:  8 8-10 or big
    ' expect:  9 8-10 or big
    ' expect:  10 8-10 or big
    ' expect:  11 other
    Print Kind(500)
    ' expect: 8-10 or big
    Print Fruit("pear"); Fruit("grape"); Fruit("zebra"); Fruit("Apple")
    ' expect:  1  2  3  3 
    Select Case NextValue(4)
    Case 1: Print "one"
    Case 2: Print "two"
    Case 3: Print "three"
    Case 4: Print "four"
    End Select
    Print "selector evaluated" & Str(calls) & " time"
    ' expect: four
    ' expect: selector evaluated 1 time
    Select Case 9
    Case 1 To 3
        Print "low"
    End Select
    Print "no case matched"
    ' expect: no case matched
End Sub
