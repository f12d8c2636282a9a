' The smallest program: one Print.
Sub Main
    Print "Hello"
End Sub
' expect: Hello
