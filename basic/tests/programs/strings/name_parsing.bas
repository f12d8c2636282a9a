' Taking a name apart with InStr, Left, Mid and Right, the way input from a form is
' split; out-of-range lengths give what is there, a start of 0 is an error.
Function Initials(full As String) As String
    Dim rest As String, at As Integer, s As String
    rest = Trim(full)
    Do While Len(rest) > 0
        s = s & UCase(Left(rest, 1))
        at = InStr(rest, " ")
        If at = 0 Then Exit Do
        rest = LTrim(Mid(rest, at + 1))
    Loop
    Initials = s
End Function

Function Reversed(s As String) As String
    Dim i As Integer, r As String
    For i = Len(s) To 1 Step -1
        r = r & Mid(s, i, 1)
    Next i
    Reversed = r
End Function

Sub Main
    Dim full As String, sp As Integer, first As String, last As String
    full = "Grace Brewster Hopper"
    sp = InStr(full, " ")
    first = Left(full, sp - 1)
    last = Mid(full, InStr(sp + 1, full, " ") + 1)
    Print first; "|"; last; "|"; Len(full)
    ' expect: Grace|Hopper| 21 
    Print Initials("  ada  king lovelace "); " "; Reversed("stressed")
    ' expect: AKL desserts
    Print Right(full, 6); "|"; Left(full, 100); "|"; Mid(full, 50); "|"; Mid(full, 7, 3); "|"; Left(full, 0); "|"
    ' expect: Hopper|Grace Brewster Hopper||Bre||
    Print Left$(full, 5) & Right$(full, 3) & Mid$(full, 7, 2)
    ' expect: GraceperBr
    Dim s As String
    On Error Resume Next
    s = Mid(full, 0)
    Print "start 0"; Err
    ' expect: start 0 5 
    Err = 0
    s = Left(full, -1)
    Print "negative length"; Err
    ' expect: negative length 5 
End Sub
