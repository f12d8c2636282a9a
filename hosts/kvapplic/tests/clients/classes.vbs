' A VBScript automation client of the server: it asks "Elvane.Application" for a component
' of every name in classNames (set, with projectPath, by the lines the test puts before
' this file), before and after loading a project, then for things that cannot be made,
' and prints one line for each: "= object" or "! Err.Number Err.Description".
Dim app
Set app = CreateObject("Elvane.Application")

Sub Report(label, name)
    Dim made
    On Error Resume Next
    Set made = app.LoadComponent(name)
    If Err.Number <> 0 Then
        WScript.Echo label & " ! " & Err.Number & " " & Err.Description
    ElseIf IsObject(made) Then
        If made Is Nothing Then WScript.Echo label & " = Nothing" Else WScript.Echo label & " = object"
    Else
        WScript.Echo label & " = no object"
    End If
    Err.Clear
    Set made = Nothing
End Sub

Dim name
For Each name In classNames
    Report name, name
Next
app.LoadProject projectPath
For Each name In classNames
    Report "loaded " & name, name
Next
Report "missing component", "AddressBook|Nothing"
Report "missing class", "NoSuchClass"
On Error Resume Next
app.LoadProject "C:\no such folder\Nothing.kvd"
WScript.Echo "missing project ! " & Err.Number & " " & Err.Description
Err.Clear
Dim table
Set table = app.LoadComponent("AddressBook|Contacts")
WScript.Echo "table rows = " & table.RowCount
