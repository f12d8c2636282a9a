' Counters kept in an As Object field of a record: the field holds its own reference, a
' copied record holds another, a Set over the field lets the old one go, and the objects
' of a record go with it (a local record at the end of its procedure, a module record
' when the module unloads, an array's records when it is erased). The field's members are
' reached directly, through With and in a record passed by reference.
Type Box
    label As String
    held As Object
End Type

Dim kept As Box

Sub Fill(n As Integer)
    Dim inner As Box, copy As Box
    Set inner.held = New Counter
    inner.held.Value = n
    copy = inner
    Set inner.held = Nothing
    Print copy.held.Value; inner.held Is Nothing; TypeOf copy.held Is Counter
End Sub

Sub Take(b As Box)
    b.held.Add 1
End Sub

Sub InArrays
    Dim boxes() As Box, i As Integer, one As Box
    ReDim boxes(2)
    For i = 0 To 2
        Set boxes(i).held = New Counter
        boxes(i).held.Value = i
    Next i
    ReDim Preserve boxes(3)
    Print boxes(2).held.Value; boxes(3).held Is Nothing
    one = boxes(1)
    Take one
    Print one.held.Value; boxes(1).held.Value
    Erase boxes
    Print one.held.Value
End Sub

Sub Main
    Dim b As Box, c As Counter
    Print b.held Is Nothing
    Fill 4
    Set kept.held = New Counter
    kept.held.Add 3
    Set c = kept.held
    c.Add 2
    Print kept.held.Value; c Is kept.held
    With kept.held
        .Name = "with"
        Print .Name; .Total
    End With
    Set kept.held = New Counter
    Print kept.held.Value; c.Value
    InArrays
End Sub
' expect: -1 
' expect:  4 -1 -1 
' expect:  5 -1 
' expect: with 50 
' expect:  0  5 
' expect:  2 -1 
' expect:  2  2 
' expect:  2 
