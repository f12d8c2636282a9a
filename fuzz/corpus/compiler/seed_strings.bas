' String handling: joining texts and cutting one with Mid, a built-in named by a statement word.
Sub Main
    Dim s As String, t As String
    s = "Hello"
    t = s & ", " & "World"
    Print t
    ' expect: Hello, World
    Print Mid(t, 8, 5)
    ' expect: World
End Sub
