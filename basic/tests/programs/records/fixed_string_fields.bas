' Fixed-length strings in records: values are padded or cut to the declared length, LSet
' and RSet place a text inside the field, and Len of a record is the sum of its fields'
' sizes (the record length a Random file wants).
Type Card
    code As String * 4
    count As Integer
    total As Long
    label As String * 10
    price As Double
End Type

Sub Main
    Dim c As Card
    c.code = "AB"
    c.label = "a long label text"
    Print "[" & c.code & "][" & c.label & "]"; Len(c); Len(c.code)
    RSet c.code = "x"
    LSet c.label = "left"
    Print "[" & c.code & "][" & c.label & "]"
    c.code = ""
    Print "[" & c.code & "]"
End Sub
' expect: [AB  ][a long lab] 28  4 
' expect: [   x][left      ]
' expect: [    ]
