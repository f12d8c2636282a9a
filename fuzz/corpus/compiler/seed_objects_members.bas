' Objects of a host's registered class: New and Set, properties read and assigned,
' methods with by-value, optional and by-reference arguments, member chains.
Sub Grow(v As Long, s As String)
    v = v * 10
    s = s & "+"
End Sub

Sub Main
    Dim c As Counter, n As Long
    Set c = New Counter
    c.Value = 5
    Print c.Value
    ' expect:  5 
    Print c.Add(3) + 1
    ' expect:  9 
    c.Name = "first"
    Print c.Name & "!"
    ' expect: first!
    n = 21
    c.Twice n
    Print n
    ' expect:  42 
    Print c.Scale(2.5) & "," & c.Scale(2, 1)
    ' expect: 20,17
    Print c.Sum(1, 2, 3)
    ' expect:  123 
    c.Child.Value = 7
    c.Child.Add 2
    Print c.Child.Value
    ' expect:  9 
    c.Child.Child.Name = "grandchild"
    Print c.Child.Child.Name
    ' expect: grandchild
    ' Properties passed by reference: read before the call, assigned through Let after it.
    Grow c.Child.Value, c.Child.Child.Name
    Print c.Child.Value; " "; c.Child.Child.Name
    ' expect:  90  grandchild+
End Sub
