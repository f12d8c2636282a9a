' On Error Resume Next in a caller takes the errors of the procedures it calls, however
' deep: the failing statement is skipped and Err tells what happened until it is cleared.
' A callee whose handler resumes keeps its error to itself; one that resumes next leaves
' its error number for the caller to see.
Function Divide(a As Integer, b As Integer) As Integer
    Divide = a \ b
End Function

Function SafeDivide(a As Integer, b As Integer) As Integer
    On Error GoTo Failed
    SafeDivide = a \ b
    Exit Function
Failed:
    SafeDivide = -1
    Resume Next
End Function

Sub Deep(level As Integer)
    If level = 0 Then Error 57
    Deep level - 1
    Print "unwound past"; level
End Sub

Function Describe(code As Integer) As String
    On Error Resume Next
    Error code
    Describe = "code" & Str(Err)
End Function

Sub Main
    Dim r As Integer, i As Integer, text As String
    On Error Resume Next
    r = 7
    r = Divide(1, 0)
    Print r; Err
    ' expect:  7  11 
    Err = 0
    r = SafeDivide(1, 0)
    Print r; Err
    ' expect: -1  0 
    Deep 3
    Print "after deep"; Err
    ' expect: after deep 57 
    Err = 0
    Print "line"; Divide(4, 0); "end"
    ' expect: line
    Print Err; Describe(71); Err
    ' expect:  11 code 71 71 
    Err = 0
    For i = -1 To 1
        text = text & Str(Divide(6, i))
    Next i
    Print text; Err
    ' expect: -6 6 11 
End Sub
