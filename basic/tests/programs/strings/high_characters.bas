' Characters above 127 compare by their codes as unsigned bytes when texts are compared
' without Option Compare Text, and keep their codes through Chr, Asc and Mid.
Sub Main
    Dim s As String
    s = "a" & Chr(233) & "z"
    Print Chr(233) > "z"; Chr(200) < Chr(201); Asc(Mid(s, 2, 1)); Len(s); StrComp(Chr(255), "a"); InStr(s, Chr(233))
    ' expect: -1 -1  233  3  1  2 
    Print "a" & Chr(128) < "a" & Chr(127); Chr(233) Like "[" & Chr(224) & "-" & Chr(255) & "]"
    ' expect:  0 -1 
End Sub
