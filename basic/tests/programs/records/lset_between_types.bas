' LSet copies one record into a record of another type byte for byte, as far as the
' smaller of the two reaches; the rest of a larger target keeps its values.
Type Wide
    a As Integer
    b As Integer
    c As Integer
End Type

Type Narrow
    x As Integer
    y As Integer
End Type

Sub Main
    Dim w As Wide, n As Narrow
    w.a = 1: w.b = 2: w.c = 3
    LSet n = w
    Print n.x; n.y
    n.x = 7: n.y = 8
    LSet w = n
    Print w.a; w.b; w.c
End Sub
' expect:  1  2 
' expect:  7  8  3 
