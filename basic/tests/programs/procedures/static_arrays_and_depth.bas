' A Static local array keeps its counts from call to call, and a recursion three hundred
' calls deep returns through every level.
Function Tally(k As Integer) As String
    Static hist(1 To 3) As Integer
    hist(k) = hist(k) + 1
    Tally = CStr(hist(1)) & CStr(hist(2)) & CStr(hist(3))
End Function

Function SumDown(n As Integer) As Long
    If n = 0 Then
        SumDown = 0
    Else
        SumDown = n + SumDown(n - 1)
    End If
End Function

Sub Main
    Print Tally(1) & " " & Tally(3) & " " & Tally(1)
    Print SumDown(300)
End Sub
' expect: 100 101 201
' expect:  45150 
