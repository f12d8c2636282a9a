' A Sub called before its definition is declared first; the definition further down the
' module gives its body, and both callers reach it.
Declare Sub Report(text As String, n As Integer)

Sub Work()
    Report "working", 1
End Sub

Sub Report(text As String, n As Integer)
    Print text & Str(n)
End Sub

Sub Main
    Work
    Report "main", 2
End Sub
' expect: working 1
' expect: main 2
