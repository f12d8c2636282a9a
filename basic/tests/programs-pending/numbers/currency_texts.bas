' CCur reads a text with the Currency reader: blanks and a minus are allowed, a plus
' sign or an exponent is not, and a comma ends the amount.
Sub Main
    Dim c As Variant, t As String
    On Error Resume Next
    t = "  -12.5 ": c = CCur(t)
    Print "blanks"; Err; c
    ' expect: blanks 0 -12.5 
    Err = 0: c = Empty
    t = "+1": c = CCur(t)
    Print "plus"; Err; c
    ' expect: plus 13 
    Err = 0: c = Empty
    t = "1e3": c = CCur(t)
    Print "exponent"; Err; c
    ' expect: exponent 13 
    Err = 0: c = Empty
    t = "12,34": c = CCur(t)
    Print "comma"; Err; c
    ' expect: comma 0  12 
    Err = 0: c = Empty
    t = "1.23456": c = CCur(t)
    Print "fifth place"; Err; c
    ' expect: fifth place 0  1.2346 
End Sub
