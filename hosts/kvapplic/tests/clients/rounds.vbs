' A VBScript automation client that loads the sample's start form and lets it go, round
' after round: warmRounds, then "warm" and a wait for the file goOn (set, with
' projectPath, by the lines the test puts before this file), then measuredRounds, then
' "done" and a wait for goOn again, so the test reads the process's memory between.
Dim app, fso, made, i
Set app = CreateObject("Elvane.Application")
Set fso = CreateObject("Scripting.FileSystemObject")
app.LoadProject projectPath

Sub Rounds(count)
    For i = 1 To count
        Set made = app.LoadComponent("AddressBook|Main")
        Set made = Nothing
    Next
End Sub

Sub WaitForTheTest(label)
    WScript.Echo label
    ' The platform's script host may lack WScript.Sleep: the wait asks without a pause.
    Do While Not fso.FileExists(goOn)
    Loop
    fso.DeleteFile goOn
End Sub

Rounds warmRounds
WaitForTheTest "warm"
Rounds measuredRounds
WaitForTheTest "done"
