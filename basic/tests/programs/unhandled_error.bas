' An error nothing handles stops the thread: the host learns its number and line.
Sub Report(n As Integer)
    Print "dividing by" & Str(n)
    Print Str(10 \ n)
End Sub

Sub Main
    Report 2
    Report 0
    Print "not reached"
End Sub
' expect: dividing by 2
' expect:  5
' expect: dividing by 0
' error: 11 line 4
