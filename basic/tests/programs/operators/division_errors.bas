' Run-time errors of division: by zero with \, Mod and /, zero by zero, and the one
' Integer quotient that does not fit.
Sub Main
    Dim a As Integer, z As Integer, d As Double, r As Variant
    a = 5
    On Error Resume Next
    r = a \ z
    Print "int div by zero"; Err
    Err = 0
    r = a Mod z
    Print "mod by zero"; Err
    Err = 0
    r = 1 / d
    Print "1/0"; Err
    Err = 0
    r = d / d
    Print "0/0"; Err
    Err = 0
    a = -32768
    r = a \ -1
    Print "-32768 \ -1"; Err
    Err = 0
    r = a Mod -1
    Print "-32768 mod -1"; Err; r
End Sub
' expect: int div by zero 11 
' expect: mod by zero 11 
' expect: 1/0 11 
' expect: 0/0 6 
' expect: -32768 \ -1 6 
' expect: -32768 mod -1 0  0 
