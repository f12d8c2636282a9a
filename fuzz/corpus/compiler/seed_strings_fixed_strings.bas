' Fixed-length Strings always hold their length: longer texts are cut, shorter ones
' padded with blanks, so comparisons see the blanks until they are trimmed.
Sub Main
    Dim code As String * 4, buf As String * 8
    code = "ABCDEFG"
    Print "[" & code & "]"; Len(code)
    ' expect: [ABCD] 4 
    code = "X"
    Print "[" & code & "]"
    ' expect: [X   ]
    buf = code & "12"
    Print "[" & buf & "]"
    ' expect: [X   12  ]
    Print code = "X"; RTrim(code) = "X"; code = "X   "
    ' expect:  0 -1 -1 
    Dim plain As String
    plain = code
    Print Len(plain); "[" & UCase(LCase(code)) & "]"
    ' expect:  4 [X   ]
End Sub
