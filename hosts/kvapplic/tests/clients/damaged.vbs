' A VBScript automation client opening damaged projects (projectFiles and projectNames,
' set by the lines the test puts before this file): for each, LoadProject and then
' LoadComponent of its start form "Main", printing "<name> load|component ok" or
' "<name> load|component ! Err.Number Err.Description".
Dim app
Set app = CreateObject("Elvane.Application")

Sub Report(label)
    If Err.Number <> 0 Then
        WScript.Echo label & " ! " & Err.Number & " " & Err.Description
    Else
        WScript.Echo label & " ok"
    End If
    Err.Clear
End Sub

On Error Resume Next
Dim i, made
For i = 0 To UBound(projectFiles)
    app.LoadProject projectFiles(i)
    Report projectNames(i) & " load"
    Set made = app.LoadComponent(projectNames(i) & "|Main")
    Report projectNames(i) & " component"
    Set made = Nothing
Next
