' Arrays of objects: elements of As Object and As Counter arrays take Set, are compared
' with Is, have their members reached and are passed to procedures; Erase, ReDim and the
' end of the procedure release the objects they hold; an erased As New array makes new
' objects on first use, as a fresh one does.
Dim label As String, keeper As Counter
Dim pool(1 To 2) As Counter

Sub Bump(c As Counter)
    c.Add 5
End Sub

Function Total(items() As Counter) As Long
    Dim i As Integer, sum As Long
    For i = LBound(items) To UBound(items)
        If Not items(i) Is Nothing Then sum = sum + items(i).Value
    Next i
    Total = sum
End Function

Sub Main
    Dim a(2) As Object
    Set a(1) = New Counter
    Print a(1) Is Nothing; a(0) Is Nothing
    ' expect:  0 -1 
    a(1).Value = 4
    a(1).Add 3
    Print a(1).Value
    ' expect:  7 
    Dim c(1 To 3) As Counter, i As Integer
    For i = 1 To 3
        Set c(i) = New Counter
        c(i).Value = i * 10
    Next i
    c(2).Add 1
    Print c(2).Value; TypeOf c(2) Is Counter
    ' expect:  21 -1 
    Bump c(2)
    Print c(2).Value; Total(c)
    ' expect:  26  66 
    Set c(3) = c(2)
    Print c(3) Is c(2); c(1) Is c(2)
    ' expect: -1  0 
    Set c(1) = Nothing
    Print c(1) Is Nothing; Total(c)
    ' expect: -1  52 
    Print TypeOf c(3) Is Object; TypeOf c(1) Is Object; TypeOf a(0) Is Object
    ' expect: -1  0  0 
    Erase c
    Print c(2) Is Nothing
    ' expect: -1 
    Set pool(1) = New Counter
    pool(1).Value = 2
    Set keeper = pool(1)
    label = "kept"
    Print label; pool(1).Value; keeper Is pool(1)
    ' expect: kept 2 -1 
    Dim d() As Counter
    ReDim d(3)
    Set d(0) = New Counter
    Set d(3) = a(1)
    ReDim Preserve d(3)
    Print d(3).Value; d(0) Is Nothing
    ' expect:  7  0 
    ReDim d(1)
    Print d(0) Is Nothing
    ' expect: -1 
    Set d(1) = New Counter
    Dim made(1 To 2) As New Counter
    made(2).Add 6
    Print made(2).Value; made(1).Value
    ' expect:  6  0 
    ' An erased As New array is as a fresh one: its elements make new objects on first use.
    Erase made
    made(1).Add 4
    Print made(1).Value; made(2).Value
    ' expect:  4  0 
    Dim grown() As New Counter
    ReDim grown(1 To 2)
    grown(2).Add 3
    Erase grown
    ReDim grown(1 To 2)
    Print grown(2).Value
    ' expect:  0 
End Sub
