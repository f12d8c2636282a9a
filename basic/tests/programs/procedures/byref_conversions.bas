' By-reference arguments of another type than the parameter: a Variant given to an
' Integer parameter goes through a converted copy that is written back after the call,
' and a fixed-length String given to a String parameter the same way.
Sub Inc(n As Integer)
    n = n + 1
End Sub

Sub Shout(s As String)
    s = UCase(Trim(s))
End Sub

Sub Main
    Dim v As Variant, f As String * 5
    v = 5
    Inc v
    Print v; VarType(v)
    v = "7"
    Inc v
    Print v; VarType(v)
    f = "ab"
    Shout f
    Print "[" & f & "]"
End Sub
' expect:  6  2 
' expect:  8  2 
' expect: [AB   ]
