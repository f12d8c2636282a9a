' Texts edited in place: the Mid statement on String, fixed-length and Variant targets
' (a number in a Variant becomes its text first), LSet and RSet into fields, and Like
' patterns choosing what to keep.
Sub Main
    Dim s As String, f As String * 6, v As Variant, i As Integer, kept As String
    s = "abcdef"
    Mid(s, 2, 3) = "XYZW"
    Mid(s, 5) = "12345"
    Print s
    ' expect: aXYZ12
    f = "abc"
    Mid(f, 4) = "def"
    Print "[" & f & "]"
    ' expect: [abcdef]
    v = 12345
    Mid(v, 2, 2) = "xx"
    Print v; VarType(v)
    ' expect: 1xx45 8 
    f = ""
    RSet f = "42"
    s = "1234567"
    LSet s = "ab"
    Print "[" & f & "][" & s & "]"
    ' expect: [    42][ab     ]
    Dim words(1 To 6) As String
    words(1) = "apple": words(2) = "Banana": words(3) = "cherry"
    words(4) = "a1": words(5) = "b#": words(6) = "[x]"
    For i = 1 To 6
        If words(i) Like "[a-c]*" Or words(i) Like "?#" Or words(i) Like "[[]*]" Then kept = kept & words(i) & " "
    Next i
    Print kept
    ' expect: apple cherry a1 b# [x] 
    On Error Resume Next
    s = "abc"
    Mid(s, 4, 1) = "z"
    Print Err; s
    ' expect:  5 abc
End Sub
