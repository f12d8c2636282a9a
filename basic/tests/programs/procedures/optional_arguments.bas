' Optional Variant parameters: left out at the end, left out with a comma in the middle,
' tested with IsMissing, given a default by the callee, and handed on still missing.
Function Inner(Optional v) As String
    If IsMissing(v) Then Inner = "missing" Else Inner = "given " & v
End Function

Function Describe(Optional v) As String
    Describe = Inner(v)
End Function

Function Greet(who As String, Optional greeting, Optional mark) As String
    If IsMissing(greeting) Then greeting = "Hello"
    If IsMissing(mark) Then mark = "."
    Greet = greeting & ", " & who & mark
End Function

Sub Main
    Print Greet("Ann")
    Print Greet("Bob", "Hi")
    Print Greet("Cy", , "!")
    Print Greet("Di", "Bye", "?")
    Print Describe() & "|" & Describe(3) & "|" & Inner("x")
End Sub
' expect: Hello, Ann.
' expect: Hi, Bob.
' expect: Hello, Cy!
' expect: Bye, Di?
' expect: missing|given 3|given x
