' True and False are the Integer constants -1 and 0, in any letter case: flags set and
' tested, loop conditions, a Const value, results of functions and Variants, all under
' Option Explicit, where neither needs a declaration.
Option Explicit
Const Yes = True
Const No = fALSE
Const Both = Yes And Not No

Function IsEven(n As Integer) As Integer
    If n Mod 2 = 0 Then IsEven = True Else IsEven = False
End Function

Sub Main
    Dim found As Integer, v As Variant, n As Integer
    Print True; False; TRUE; false
    ' expect: -1  0 -1  0 
    found = True
    If found Then Print "found" Else Print "not found"
    ' expect: found
    found = False
    If Not found Then Print "none"
    ' expect: none
    Print Yes; No; Both; IsEven(4); IsEven(3)
    ' expect: -1  0 -1 -1  0 
    v = True
    Print VarType(v); v; VarType(False); True = -1; True + True
    ' expect:  2 -1  2 -1 -2 
    Do Until True
        n = n + 1
        If n > 10 Then Exit Do
    Loop
    Do
        n = n + 1
    Loop While False
    Print n
    ' expect:  1 
    While found = False And n < 3
        n = n + 1
    Wend
    Print n; CStr(True) & "|" & CStr(False)
    ' expect:  3 -1|0
End Sub
