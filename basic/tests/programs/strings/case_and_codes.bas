' Letter case and character codes: UCase and LCase, Asc and Chr in a ROT13 cipher and a
' word capitaliser; codes outside 0 to 255 and Asc of an empty text are errors.
Function Rot13(s As String) As String
    Dim i As Integer, c As Integer, r As String
    For i = 1 To Len(s)
        c = Asc(Mid(s, i, 1))
        If c >= 65 And c <= 90 Then
            c = (c - 65 + 13) Mod 26 + 65
        ElseIf c >= 97 And c <= 122 Then
            c = (c - 97 + 13) Mod 26 + 97
        End If
        r = r & Chr(c)
    Next i
    Rot13 = r
End Function

Function Proper(s As String) As String
    Dim i As Integer, r As String, ch As String, startWord As Integer
    startWord = True
    For i = 1 To Len(s)
        ch = Mid(s, i, 1)
        If startWord Then r = r & UCase(ch) Else r = r & LCase(ch)
        startWord = (ch = " ")
    Next i
    Proper = r
End Function

Sub Main
    Print Rot13("Hello, World!"); "|"; Rot13(Rot13("Round trip"))
    ' expect: Uryyb, Jbeyq!|Round trip
    Print Proper("the QUICK brown fOX"); "|"; UCase("mIxEd 123"); "|"; LCase$("mIxEd 123")
    ' expect: The Quick Brown Fox|MIXED 123|mixed 123
    Print Asc("A"); Asc("abc"); Chr(65) & Chr$(97); Asc(Chr(200))
    ' expect:  65  97 Aa 200 
    Dim s As String, n As Integer
    On Error Resume Next
    s = Chr(256)
    Print "chr 256"; Err
    ' expect: chr 256 5 
    Err = 0
    s = Chr(-1)
    Print "chr -1"; Err
    ' expect: chr -1 5 
    Err = 0
    n = Asc("")
    Print "asc empty"; Err
    ' expect: asc empty 5 
End Sub
