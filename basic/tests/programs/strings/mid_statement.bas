' The Mid statement overwrites characters in place and never changes the length: of a
' String, a fixed-length String and a Variant; a replace-all built from InStr and Mid.
Function ReplaceAll(src As String, find As String, repl As String) As String
    Dim result As String, at As Integer, start As Integer
    start = 1
    Do
        at = InStr(start, src, find)
        If at = 0 Then Exit Do
        result = result & Mid(src, start, at - start) & repl
        start = at + Len(find)
    Loop
    ReplaceAll = result & Mid(src, start)
End Function

Sub Main
    Dim s As String
    s = "Hello World"
    Mid(s, 7, 5) = "Basic"
    Print s
    ' expect: Hello Basic
    Mid(s, 1) = "J"
    Print s
    ' expect: Jello Basic
    Mid(s, 10, 5) = "XYZW"
    Print s
    ' expect: Jello BasXY
    Mid(s, 2, 2) = "abcdef"
    Print s; Len(s)
    ' expect: Jablo BasXY 11 
    Mid$(s, 1, 1) = "j"
    Print s
    ' expect: jablo BasXY
    Dim f As String * 6
    f = "abc"
    Mid(f, 4) = "XYZW"
    Print "[" & f & "]"
    ' expect: [abcXYZ]
    Dim v As Variant
    v = 12345
    Mid(v, 2, 3) = "abc"
    Print v; VarType(v)
    ' expect: 1abc5 8 
    Print ReplaceAll("a-b-c-d", "-", " + "); "|"; ReplaceAll("aaa", "a", "aa"); "|"; ReplaceAll("none", "x", "y")
    ' expect: a + b + c + d|aaaaaa|none
    On Error Resume Next
    Mid(s, 0) = "x"
    Print "start 0"; Err
    ' expect: start 0 5 
    Err = 0
    Mid(s, 20) = "x"
    Print "start past end"; Err
    ' expect: start past end 5 
    Err = 0
    Mid(s, 2, 0) = "x"
    Print "length 0"; Err; s
    ' expect: length 0 5 jablo BasXY
End Sub
