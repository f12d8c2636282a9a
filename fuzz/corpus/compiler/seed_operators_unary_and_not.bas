' Negation and Not on the different types: Not works bit by bit on whole numbers (a
' Double is rounded to a Long first), minus turns a text holding a number into a Double,
' and Not of a text has no meaning.
Sub Main
    Dim v As Variant, d As Double, l As Long
    v = "5"
    Print -v; VarType(-v)
    ' expect: -5  5 
    v = 0
    Print Not v; VarType(Not v)
    ' expect: -1  2 
    l = 65535
    Print Not l; Not 2.5; Not -1
    ' expect: -65536 -3  0 
    d = 2.5
    Print Not d; -d; -(-d)
    ' expect: -3 -2.5  2.5 
    v = "abc"
    On Error Resume Next
    v = Not v
    Print "not of a text"; Err
    ' expect: not of a text 13 
End Sub
