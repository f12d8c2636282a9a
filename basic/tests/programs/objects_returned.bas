' Functions that make and return objects: the returned reference is the caller's, and
' nothing is left over once every variable has let go (the run checks that no object
' of the host is alive after the module is gone).
Function MakeCounter(start As Long) As Counter
    Dim c As Counter
    Set c = New Counter
    c.Value = start
    Set MakeCounter = c
End Function

Function Passed(x As Counter) As Counter
    Set Passed = x
End Function

Sub Main
    Dim a As Counter, b As Counter
    Set a = MakeCounter(5)
    Print a.Value
    ' expect:  5 
    Set b = Passed(a)
    Print b Is a; b.Value
    ' expect: -1  5 
    MakeCounter 8
    Set a = Nothing
    Set b = MakeCounter(9)
    Print b.Value
    ' expect:  9 
End Sub
