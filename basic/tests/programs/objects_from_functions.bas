' Objects handed back by functions: a Function As Object gives the object itself, which
' the caller keeps, passes on and reaches members of, late-bound; a member of a call's
' result (a function's, CreateObject's) is called on that result. A Function As Object
' that never Set its result gives Nothing.
Function MakeA() As Object
    Set MakeA = CreateObject("Scripting.Dictionary")
End Function

Function Pass(o As Object) As Object
    Set Pass = o
End Function

Function Nobody() As Object
End Function

Function Filled(n As Integer) As Object
    Set Filled = MakeA()
    Dim i As Integer
    For i = 1 To n
        Filled.Add "k" & i, i * i
    Next i
End Function

Sub Main
    Dim a As Object, d As Object
    Set a = MakeA()
    a.Add "k", 1
    Print a.Count; a("k")
    ' expect:  1  1 
    Set d = CreateObject("Scripting.Dictionary")
    d.Add "x", "ex"
    Set a = Pass(d)
    Print a Is d; a.Count
    ' expect: -1  1 
    a.Add "y", "why"
    With Pass(d)
        .Add "z", "zed"
        Print .Count; " "; .Item("y")
    End With
    ' expect:  3  why
    Print Nobody() Is Nothing; Pass(d) Is Nothing
    ' expect: -1  0 
    Print MakeA().Count; MakeA.Count; CreateObject("Scripting.Dictionary").Count
    ' expect:  0  0  0 
    Print Pass(d).Item("x"); Pass(d).Count; Filled(4).Count; Filled(3).Item("k3")
    ' expect: ex 3  4  9 
    Pass(d).Add "w", 26
    Pass(d).Remove "x"
    Print d("w"); d.Count
    ' expect:  26  3 
    Print Filled(5).Item("k2")
    ' expect:  4 
End Sub
