' Loops that end on a flag set in the body and tested at the top or the bottom, and a
' flag that leaves two nested loops at once.
Sub Main
    Dim n As Long, steps As Integer, odd As Integer
    n = 27
    Do While n <> 1
        odd = n Mod 2
        If odd Then n = 3 * n + 1 Else n = n \ 2
        steps = steps + 1
    Loop
    Print "steps" & Str(steps)
    ' expect: steps 111
    Dim finished As Integer, runs As Integer
    finished = True
    Do
        runs = runs + 1
    Loop Until finished
    Print "bottom test runs" & Str(runs)
    ' expect: bottom test runs 1
    runs = 0
    Do Until finished
        runs = runs + 1
    Loop
    Print "top test runs" & Str(runs)
    ' expect: top test runs 0
    Dim i As Integer, j As Integer, hit As Integer
    For i = 1 To 9
        For j = 1 To 9
            If i * j = 42 Then hit = True: Exit For
        Next j
        If hit Then Exit For
    Next i
    Print i; j
    ' expect:  6  7 
    Dim total As Integer
    Do
        total = total + 1
        While total Mod 5 <> 0
            total = total + 1
        Wend
        If total >= 20 Then Exit Do
    Loop
    Print total
    ' expect:  20 
    Dim keepGoing As Integer, k As Integer
    Do
        k = k + 3
        keepGoing = k < 10
    Loop While keepGoing
    Print k
    ' expect:  12 
End Sub
