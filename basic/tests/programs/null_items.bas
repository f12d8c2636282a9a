' Null among printed items: it prints as "#NULL#" and leaves the stack as it found it, so
' the statements after it still see their own values.
Sub Main
    Dim n As Integer
    n = 7
    Print Null
    Print "a"; Null; "b"
    Print Str(n)
End Sub
' expect: #NULL#
' expect: a#NULL#b
' expect:  7
