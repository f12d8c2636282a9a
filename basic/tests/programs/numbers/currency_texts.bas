' CCur reads the same texts as CDbl, then takes their decimal digits exactly: blanks,
' either sign and an exponent are allowed, and a text with a comma is no number (13)
' rather than an amount cut short at the comma.
Sub Main
    Dim c As Variant, t As String
    On Error Resume Next
    t = "  -12.5 ": c = CCur(t)
    Print "blanks"; Err; c
    ' expect: blanks 0 -12.5 
    Err = 0: c = Empty
    t = "+1": c = CCur(t)
    Print "plus"; Err; c
    ' expect: plus 0  1 
    Err = 0: c = Empty
    t = "1e3": c = CCur(t)
    Print "exponent"; Err; c
    ' expect: exponent 0  1000 
    Err = 0: c = Empty
    t = "12,34": c = CCur(t)
    Print "comma"; Err; c
    ' expect: comma 13 
    Err = 0: c = Empty
    t = "1.23456": c = CCur(t)
    Print "fifth place"; Err; c
    ' expect: fifth place 0  1.2346 
End Sub
