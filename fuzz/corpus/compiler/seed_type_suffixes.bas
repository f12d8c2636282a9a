' A type character belongs to the name it ends, also right before "(": arrays declared
' and used with it, with or without it, and a function whose name carries its result type.
Function Twice&(x As Long)
    Twice& = x * 2
End Function

Sub Main
    Dim a&(3), d#(2), s!(1), t$(1)
    a&(1) = 5
    a(2) = 70000
    d#(2) = 1.5
    s!(1) = 0.25
    t$(1) = "x"
    Print a&(1) + a(2); d#(2); s!(1); t$(1)
    ' expect:  70005  1.5  .25 x
    Print Twice&(21); Twice(40000)
    ' expect:  42  80000 
    Print "a" & "b"&"c"
    ' expect: abc
End Sub
