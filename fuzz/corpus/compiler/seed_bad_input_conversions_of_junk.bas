' Converting text that is not a number: CInt, CLng and CDbl of junk are error 13, of a
' number too big for the type error 6; blanks around a number are accepted. A handler in
' each converting function gives the error number in place of a value.
Function ToInt(text As String) As String
    On Error GoTo Bad
    ToInt = CStr(CInt(text))
    Exit Function
Bad:
    ToInt = "error" & Str(Err)
    Exit Function
End Function

Function ToLong(text As String) As String
    On Error GoTo Bad
    ToLong = CStr(CLng(text))
    Exit Function
Bad:
    ToLong = "error" & Str(Err)
    Exit Function
End Function

Function ToDouble(text As String) As String
    On Error GoTo Bad
    ToDouble = CStr(CDbl(text))
    Exit Function
Bad:
    ToDouble = "error" & Str(Err)
    Exit Function
End Function

Sub Main
    Print ToInt("42") & " " & ToInt(" 7 ") & " " & ToInt("abc") & " " & ToInt("40000") & " " & ToInt("12.6")
    Print ToLong("1e5") & " " & ToLong("3000000000") & " " & ToLong("12x")
    Print ToDouble("2.5e2") & " " & ToDouble("1.2.3") & " " & ToDouble("- 3")
End Sub
' expect: 42 7 error 13 error 6 13
' expect: 100000 error 6 error 13
' expect: 250 error 13 error 13
