' Numbers typed by a user, checked before use: IsNumeric decides by the rules of number
' text, a conversion of a bad text is a Type mismatch that a handler turns into a marker,
' and Val reads what it can from the front of a text.
Function ReadAmount(text As String) As Double
    On Error GoTo Bad
    ReadAmount = CDbl(text)
    Exit Function
Bad:
    ReadAmount = -1
    Resume Done
Done:
End Function

Sub Main
    Dim inputs(1 To 8) As String, i As Integer, n As Integer, big As String
    inputs(1) = " -1.5E+3 "
    inputs(2) = "1e"
    inputs(3) = "+.5"
    inputs(4) = "1,000"
    inputs(5) = "5."
    inputs(6) = "5. "
    inputs(7) = "1d5"
    inputs(8) = "12abc"
    For i = 1 To 8
        Print i; IsNumeric(inputs(i)); ReadAmount(inputs(i))
    Next i
    ' expect:  1 -1 -1500 
    ' expect:  2  0 -1 
    ' expect:  3 -1  .5 
    ' expect:  4  0 -1 
    ' expect:  5 -1  5 
    ' expect:  6  0 -1 
    ' expect:  7 -1  100000 
    ' expect:  8  0 -1 
    Print Val("  12abc"); Val("&H10"); Val("1 000"); Val("abc"); Val("&HFFFF"); Val(""); Val("-.5e1x")
    ' expect:  12  16  1000  0 -1  0 -5 
    On Error Resume Next
    n = CInt("12.5")
    Print n; CInt(" 7 "); IsNumeric(Empty); IsNumeric(Null)
    ' expect:  12  7 -1  0 
    big = "40000"
    n = CInt(big)
    Print Err; n
    ' expect:  6  12 
End Sub
