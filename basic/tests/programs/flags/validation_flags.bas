' Input checks that each clear one flag and note the problem, as a form's OK button
' would run them; the numeric check guards the range check with ElseIf.
Function CheckEntry(who As String, age As Variant, email As String) As String
    Dim ok As Integer, problems As String
    ok = True
    If Len(Trim(who)) = 0 Then ok = False: problems = problems & "name "
    If Not IsNumeric(age) Then
        ok = False: problems = problems & "age "
    ElseIf CInt(age) < 0 Or CInt(age) > 130 Then
        ok = False: problems = problems & "age-range "
    End If
    If InStr(email, "@") < 2 Then ok = False: problems = problems & "email "
    If ok Then CheckEntry = "ok" Else CheckEntry = "bad: " & RTrim(problems)
End Function

Sub Main
    Print CheckEntry("Ann", "42", "ann@example.com")
    ' expect: ok
    Print CheckEntry("  ", "x", "nobody")
    ' expect: bad: name age email
    Print CheckEntry("Bob", "200", "@b")
    ' expect: bad: age-range email
    Dim allOk As Integer, i As Integer
    allOk = True
    For i = 1 To 3
        allOk = allOk And (CheckEntry("Cy", CStr(i * 50), "c@d") = "ok")
    Next i
    Print "all ok:"; allOk
    ' expect: all ok: 0 
End Sub
