' Searching texts with InStr: counting overlapping matches, the start position, the
' compare argument, empty texts, and the pieces found between markers.
Function CountOf(s As String, part As String) As Integer
    Dim at As Integer, n As Integer
    at = InStr(s, part)
    Do While at > 0
        n = n + 1
        at = InStr(at + 1, s, part)
    Loop
    CountOf = n
End Function

Function Extension(path As String) As String
    Dim i As Integer, dot As Integer
    For i = 1 To Len(path)
        If Mid(path, i, 1) = "." Then dot = i
    Next i
    If dot = 0 Then Extension = "" Else Extension = Mid(path, dot + 1)
End Function

Sub Main
    Print CountOf("banana", "a"); CountOf("banana", "ana"); CountOf("banana", "x")
    ' expect:  3  2  0 
    Print InStr("abc", "B"); InStr(1, "abc", "B", 1); InStr(1, "abc", "B", 0); InStr(4, "abc", ""); InStr(3, "abc", ""); InStr("", "a")
    ' expect:  0  2  0  0  3  0 
    Dim s As String, a As Integer, b As Integer
    s = "key=[value] rest"
    a = InStr(s, "["): b = InStr(s, "]")
    Print Mid(s, a + 1, b - a - 1); "|"; Extension("C:\docs\report.final.txt"); "|"; Extension("README")
    ' expect: value|txt|
    Dim n As Integer
    On Error Resume Next
    n = InStr(0, "abc", "a")
    Print "start 0"; Err
    ' expect: start 0 5 
End Sub
