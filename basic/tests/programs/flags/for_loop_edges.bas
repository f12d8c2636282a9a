' For loops at their edges: a range of one, a loop never entered, the counter after the
' loop, a limit evaluated once, negative and fractional steps, Variant and Currency
' counters.
Sub Main
    Dim i As Integer, n As Integer, s As String
    For i = 1 To 1
        n = n + 1
    Next i
    Print "one pass" & Str(n) & Str(i)
    ' expect: one pass 1 2
    n = 0
    For i = 3 To 2
        n = n + 1
    Next i
    Print "no pass" & Str(n) & Str(i)
    ' expect: no pass 0 3
    Dim limit As Integer
    limit = 3: n = 0
    For i = 1 To limit
        limit = 10
        n = n + 1
    Next i
    Print "limit read once" & Str(n)
    ' expect: limit read once 3
    For i = 10 To 1 Step -3
        s = s & Str(i)
    Next
    Print s
    ' expect:  10 7 4 1
    Dim x As Single
    n = 0
    For x = 0 To 1 Step 0.25
        n = n + 1
    Next x
    Print n; x
    ' expect:  5  1.25 
    Dim v As Variant
    s = ""
    For v = 1 To 2 Step 0.5
        s = s & v & ";"
    Next v
    Print s
    ' expect: 1;1.5;2;
    Dim c As Currency
    n = 0
    For c = 0.1 To 0.5 Step 0.1
        n = n + 1
    Next c
    Print n; c
    ' expect:  5  .6 
End Sub
