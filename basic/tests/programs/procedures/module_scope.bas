' Module constants and variables are seen from every procedure; a local of the same name
' hides the module's variable inside its own procedure only; a procedure's constant.
Const Rate = 3
Const Title As String = "Report"
Global count As Integer
Dim label As String

Sub Bump()
    count = count + Rate
End Sub

Sub Shadow()
    Dim label As String
    label = "inner"
    count = count + 1
    Print label
End Sub

Function Scaled(x As Integer) As Integer
    Const Factor = 10
    Scaled = x * Factor + Rate
End Function

Sub Main
    label = "outer"
    Bump
    Bump
    Shadow
    Print label; count
    Print Title & ":" & CStr(Scaled(4))
End Sub
' expect: inner
' expect: outer 7 
' expect: Report:43
