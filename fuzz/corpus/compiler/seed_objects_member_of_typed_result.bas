' A member of the result of a function of a registered class is that class's member,
' bound when compiled; the function is called once for each use of the member.
Dim calls As Integer

Function MakeCounter(start As Long) As Counter
    calls = calls + 1
    Set MakeCounter = New Counter
    MakeCounter.Value = start
End Function

Sub Main
    Print MakeCounter(7).Value; MakeCounter(8).Total; calls
    MakeCounter(2).Add 5
    Print MakeCounter(3).Add(4); calls
    MakeCounter(1).Value = 6
    With MakeCounter(9)
        .Add 1
        Print .Value; calls
    End With
    Print MakeCounter(6).Child.Value; calls
End Sub
' expect:  7  80  2 
' expect:  7  4 
' expect:  10  6 
' expect:  0  7 
