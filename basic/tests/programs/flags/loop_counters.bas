' For loops with a Variant counter whose limit is a text, a Currency counter stepping
' down, a counter changed inside the body, a Long counter below zero, and Exit For
' from inside a Select Case.
Sub Main
    Dim v As Variant, n As Integer, s As String
    For v = 1 To "3"
        n = n + 1
    Next v
    Print n; v; VarType(v)
    ' expect:  3  4  5 
    Dim c As Currency
    For c = 1 To 0 Step -0.25
        s = s & c & " "
    Next c
    Print s
    ' expect: 1 .75 .5 .25 0 
    Dim i As Integer
    n = 0
    For i = 1 To 10
        i = i + 1
        n = n + 1
    Next i
    Print n; i
    ' expect:  5  11 
    Dim l As Long
    s = ""
    For l = 3 To -3 Step -2
        s = s & Str(l)
    Next l
    Print s
    ' expect:  3 1-1-3
    For i = 1 To 5
        Select Case i
        Case 3: Exit For
        End Select
    Next i
    Print i
    ' expect:  3 
End Sub
