' Under Option Explicit the truth values are known names in any letter case and work
' as constants: in Const values, Select Case, arithmetic and comparisons.
Option Explicit
Const Off = FALSE
Const Both = True And Not Off

Sub Main
    Dim ready As Integer, count As Integer
    ready = true
    Print ready; Off; Both
    ' expect: -1  0 -1 
    count = True + True + 5
    Print count
    ' expect:  3 
    Select Case ready
    Case True: Print "ready"
    Case False: Print "not ready"
    End Select
    ' expect: ready
    Print (ready = TRUE) And (Off = false)
    ' expect: -1 
    If Off Then Print "wrong" Else Print "off is false"
    ' expect: off is false
End Sub
