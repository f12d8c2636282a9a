' Mid and LSet on a member of a function's object result change that object's member:
' the function is called once, to read the member and to store it back.
Dim calls As Integer
Dim current As Counter

Function TypedCounter() As Counter
    calls = calls + 1
    Set TypedCounter = current
End Function

Function AnyCounter() As Object
    calls = calls + 1
    Set AnyCounter = current
End Function

Sub Main
    Set current = New Counter
    current.Name = "abcdef"
    Mid(AnyCounter().Name, 2, 2) = "XY"
    Print current.Name; calls
    Mid(TypedCounter().Name, 5) = "!"
    Print current.Name; calls
    LSet AnyCounter().Name = "zz"
    Print "["; current.Name; "]"; calls
    RSet TypedCounter.Name = "q"
    Print "["; current.Name; "]"; calls
End Sub
' expect: aXYdef 1 
' expect: aXYd!f 2 
' expect: [zz    ] 3 
' expect: [     q] 4 
