' LSet, RSet and Mid on a property of an object: the property is read, changed in
' place and written back through its let accessor.
Sub Main
    Dim c As New Counter, items(1) As Counter
    c.Name = "abcdef"
    Mid(c.Name, 2, 2) = "XY"
    Print c.Name
    ' expect: aXYdef
    Mid(c.Name, 5) = "1234"
    Print c.Name
    ' expect: aXYd12
    RSet c.Name = "zz"
    Print "[" & c.Name & "]"
    ' expect: [    zz]
    LSet c.Name = "q"
    Print "[" & c.Name & "]"
    ' expect: [q     ]
    Set items(1) = c
    Mid(items(1).Name, 1, 1) = "W"
    Print "[" & c.Name & "]"
    ' expect: [W     ]
End Sub
