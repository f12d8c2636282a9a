' Shell under a host that refuses starting programs (security code 8).
' refuse: 8
' Written by tests/data/make_builtin_programs.py.
Sub Main
    Dim n As Integer
    On Error GoTo Failed
    n = Shell(Environ("windir") & "\system32\attrib.exe")
    Kill "kvvb_missing.txt"
    Print Error$(11) & "|" & Error(13)
    Exit Sub
Failed:
    Print CStr(Err) & " " & CStr(Erl) & " " & Error$
    Resume Next
End Sub
' expect: 70 7 Security violation
' expect: 53 8 File 'kvvb_missing.txt' not found
' expect: Division by zero|Type mismatch
