' LSet, RSet and Mid write into any text place a program names: a String, fixed-length
' String or Variant variable, array element, record field, With field or a function's
' result, keeping the place's length. LSet of records copies the bytes of the smaller
' record; Let also takes the Mid and Err forms; ReDim keeps an As Object array's type.
Type Code
    n As Integer
    tag As String * 4
End Type
Type Wide
    n As Integer
    tag As String * 4
    extra As Long
End Type
Type Entry
    label As String
    v As Variant
End Type
Dim common As Code

Function Padded(text As String) As String
    Padded = "......"
    RSet Padded = text
End Function

Sub Main
    Dim c As Code, w As Wide, e As Entry, a(2) As String, f(1) As String * 3, s As String
    Dim objs() As Object
    c.tag = "abcd"
    LSet c.tag = "x"
    RSet f(1) = "y"
    a(1) = "12345"
    LSet a(1) = "ab"
    RSet a(2) = "zz"
    Mid(a(1), 2) = "#"
    e.label = "hello"
    Mid(e.label, 2, 3) = "EYXZ"
    e.v = "variant"
    Mid(e.v, 1) = "VA"
    Print "[" & c.tag & "][" & f(1) & "][" & a(1) & "][" & a(2) & "][" & e.label & "][" & e.v & "]"
    With e
        RSet .label = "r"
        LSet .v = "left"
        Print "[" & .label & "][" & .v & "]"
    End With
    s = "abcdef"
    Let Mid(s, 3) = "__"
    Let Err = 0
    Print s
    w.n = 7
    w.tag = "wide"
    w.extra = 99
    LSet c = w
    Print c.n; c.tag
    c.n = 1
    c.tag = "one"
    LSet w = c
    Print w.n; w.tag; w.extra
    LSet common = w
    Print common.n; common.tag
    ReDim objs(2) As Object
    Print UBound(objs)
    Print "[" & Padded("ab") & "]"
End Sub
' expect: [x   ][  y][a#   ][][hEYXo][VAriant]
' expect: [    r][left   ]
' expect: ab__ef
' expect:  7 wide
' expect:  1 one  99 
' expect:  1 one 
' expect:  2 
' expect: [    ab]
