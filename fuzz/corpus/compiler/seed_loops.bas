' Every loop form: For with positive, negative and fractional steps, a For never entered,
' Do While / Do Until / Loop While / Loop Until, While ... Wend, Exit For and Exit Do.
Sub Main
    Dim i As Integer, j As Integer, n As Long, s As String, x As Double
    For i = 1 To 9 Step 3
        s = s & Str(i)
    Next i
    Print "up" & s
    ' expect: up 1 4 7
    s = ""
    For i = 10 To 1 Step -4
        s = s & Str(i)
    Next
    Print "down" & s
    ' expect: down 10 6 2
    s = "none"
    For i = 5 To 1
        s = "entered"
    Next
    Print s & Str(i)
    ' expect: none 5
    For x = 0.5 To 2 Step 0.5
        s = s & "."
    Next
    Print s & Str(x)
    ' expect: none.... 2.5
    n = 1
    Do While n < 100
        n = n * 3
    Loop
    Print "while" & Str(n)
    ' expect: while 243
    n = 0
    Do Until n >= 10
        n = n + 4
    Loop
    Print "until" & Str(n)
    ' expect: until 12
    n = 100
    Do
        n = n + 1
    Loop While n < 50
    Print "once" & Str(n)
    ' expect: once 101
    n = 0
    Do
        n = n + 2
    Loop Until n = 6
    Print "loop until" & Str(n)
    ' expect: loop until 6
    i = 0
    While i < 3
        i = i + 1
    Wend
    Print "wend" & Str(i)
    ' expect: wend 3
    For i = 1 To 100
        If i * i > 50 Then Exit For
    Next
    Print "exit for" & Str(i)
    ' expect: exit for 8
    n = 0
    Do
        n = n + 1
        If n = 7 Then Exit Do
    Loop
    Print "exit do" & Str(n)
    ' expect: exit do 7
    n = 0
    For i = 1 To 4
        For j = i To 4
            n = n + i * j
        Next j
    Next i
    Print "nested" & Str(n)
    ' expect: nested 65
End Sub
