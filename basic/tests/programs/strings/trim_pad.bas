' Trimming removes blanks only; Space, String, Right and LSet/RSet line texts up in
' columns; fixed-length Strings cut and pad what they are given.
Sub Main
    Dim p As String
    p = "  pad " & Chr(9) & " "
    Print Len(p); Len(LTrim(p)); Len(RTrim(p)); Len(Trim(p)); "[" & Trim("   ") & "]"
    ' expect:  8  6  7  5 []
    Dim i As Integer, n As Long
    n = 1
    For i = 1 To 4
        n = n * 25
        Print "[" & Right(Space(8) & n, 8) & "]"
    Next i
    ' expect: [      25]
    ' expect: [     625]
    ' expect: [   15625]
    ' expect: [  390625]
    Dim f As String * 6
    LSet f = "ab"
    Print "[" & f & "]"
    ' expect: [ab    ]
    RSet f = "ab"
    Print "[" & f & "]"
    ' expect: [    ab]
    RSet f = "abcdefgh"
    Print "[" & f & "]"; Len(f)
    ' expect: [abcdef] 6 
    f = "xy"
    Print "[" & f & "]"
    ' expect: [xy    ]
    Dim s As String
    s = "12345"
    LSet s = "ab"
    Print "[" & s & "]"
    ' expect: [ab   ]
    RSet s = "x"
    Print "[" & s & "]"
    ' expect: [    x]
    Print "[" & String(3, "xyz") & String(2, 321) & String(0, "a") & Space(0) & "]"
    ' expect: [xxxAA]
    On Error Resume Next
    s = String(-1, "a")
    Print "negative count"; Err
    ' expect: negative count 5 
End Sub
