' Environ, DoEvents, Beep and Shell from Basic code: Shell starts attrib.exe directly,
' which marks a file read-only while DoEvents waits for it.
' Written by tests/data/make_builtin_programs.py.
Sub Main
    Dim n As Integer, k As Integer, path As String
    Print CStr(Len(Environ("PATH")) > 0); CStr(Environ("path") = Environ("PATH"))
    Print CStr(Environ(0) = Environ(1)); CStr(InStr(Environ(1), "=") > 1); "[" & Environ(32000) & "]"
    Print "[" & Environ("KVVB_NOT_SET_ANYWHERE") & "]"
    Print DoEvents()
    Beep
    Open "flag.txt" For Output As #1: Close #1
    n = Shell(Environ("windir") & "\system32\attrib.exe +r flag.txt", 7)
    Print CStr(n >= 32)
    Do While (GetAttr("flag.txt") And 1) = 0 And k < 300
        n = DoEvents()
        k = k + 1
    Loop
    Print GetAttr("flag.txt") And 1
    SetAttr "flag.txt", 0: Kill "flag.txt"
End Sub
' expect: -1-1
' expect: -1-1[]
' expect: []
' expect:  0 
' expect: -1
' expect:  1 
