' An error that no procedure handles stops the program: its number and the line of the
' failing statement inside the innermost procedure reach the host, and nothing after it
' runs.
Function Parse(text As String) As Integer
    Parse = CInt(text)
End Function

Sub Report(text As String)
    Print "parsing " & text
    Print Parse(text) * 2
End Sub

Sub Main
    Report "21"
    Report "x"
    Print "not reached"
End Sub
' expect: parsing 21
' expect:  42 
' expect: parsing x
' error: 13 line 5
