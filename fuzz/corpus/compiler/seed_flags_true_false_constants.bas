' True and False as the constants -1 and 0: in Const values, under Option Explicit, in any
' letter case, as results of functions and as the conditions of If, Do Until, While and
' Select Case True.
Option Explicit
Const Yes = True
Const No = false
Const Both = Yes And Not No
Const Counted = TRUE + 2

Function IsSmall(n As Integer) As Integer
    IsSmall = False
    If n < 10 Then IsSmall = True
End Function

Sub Main
    Dim found As Integer, turns As Integer, v As Variant
    Print Yes; No; Both; Counted; Not False
    ' expect: -1  0 -1  1 -1 
    found = True
    If found Then Print "found" Else Print "missing"
    ' expect: found
    Do Until found = False
        turns = turns + 1
        If turns = 3 Then found = False
    Loop
    Print turns
    ' expect:  3 
    While Not found
        found = IsSmall(20 - turns * 3)
        turns = turns + 1
    Wend
    Print turns; found
    ' expect:  5 -1 
    v = True
    Print VarType(v); VarType(False); v = -1; IsSmall(3) = True
    ' expect:  2  2 -1 -1 
    Select Case True
        Case turns > 9: Print "big"
        Case turns > 4: Print "middle"
        Case Else: Print "small"
    End Select
    ' expect: middle
    Print True And 6; False Or 6; True Xor True; CStr(True) & "|" & Str(False)
    ' expect:  6  6  0 -1| 0
End Sub
