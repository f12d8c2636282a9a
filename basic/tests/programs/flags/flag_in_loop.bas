' A flag set inside a loop and tested after it; True and False printed, kept in a
' constant, turned round with Not and used as loop conditions.
Const Yes = True

Sub Main
    Dim found As Integer, i As Integer
    found = False
    For i = 1 To 10
        If i * i = 49 Then found = True: Exit For
    Next i
    If found Then Print "found at" & Str(i) Else Print "not found"
    ' expect: found at 7
    Print True; False; Yes
    ' expect: -1  0 -1 
    Print Not True; Not False; Not found
    ' expect:  0 -1  0 
    Dim done As Integer, n As Integer
    Do Until done
        n = n + 1
        done = (n >= 3)
    Loop
    Print "until done" & Str(n)
    ' expect: until done 3
    Dim more As Integer
    more = True
    n = 0
    While more
        n = n + 5
        If n > 12 Then more = False
    Wend
    Print "while more" & Str(n)
    ' expect: while more 15
    found = False
    For i = 2 To 9
        If i Mod 4 = 0 Then
            found = Not found
        End If
    Next
    If found = False Then Print "toggled twice" Else Print "toggled once"
    ' expect: toggled twice
    If Not found Then Print "still off"
    ' expect: still off
End Sub
