' Operators that a registered class performs through members of its own: the operator's
' member on the left object, the reversed one on the right, and its assignments.
Sub Main
    Dim c As New Gauge, n As Long
    c.Value = 5
    Print c + 2; 10 - c; -c
    ' expect:  7  5 -5 
    Print c = 5; c = 6
    ' expect: -1  0 
    c = 12
    Print c.Value
    ' expect:  12 
    n = c
    Print n
    ' expect:  1200 
End Sub
