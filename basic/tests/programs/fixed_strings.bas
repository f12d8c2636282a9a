' Fixed-length Strings read as Strings in expressions: on either side of & and +, in
' comparisons, as locals, module data, array elements and record members, padded with
' spaces to their length.
Type Tagged
    tag As String * 3
End Type

Dim m As String * 3

Sub Main
    Dim f As String * 2, g As String * 4, s As String, v As Variant
    f = "ab"
    g = "xy"
    m = "abc"
    s = f & "-"
    Print s
    ' expect: ab-
    Print "[" & g & "]" & f
    ' expect: [xy  ]ab
    Print f + "+" + g + "|"
    ' expect: ab+xy  |
    Print m & f; "|"; m + m
    ' expect: abcab|abcabc
    v = 5
    Print f & v; "|"; m & 1
    ' expect: ab5|abc1
    Dim cells(1 To 2) As String * 2, t As Tagged
    cells(2) = "q"
    t.tag = "rs"
    Print cells(2) & t.tag & "|"; t.tag + cells(2) = "rs q "
    ' expect: q rs |-1 
    s = "ab"
    Print f = s; f < "b"; "ab" = f; g = "xy"; g = "xy  "; m > f; f <> m
    ' expect: -1 -1 -1  0 -1 -1 -1 
    If f & m = "ababc" Then Print "joined"
    ' expect: joined
End Sub
