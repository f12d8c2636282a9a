' An element passed by reference to a procedure that ReDims or erases its array: from
' then on the procedure's parameter is an emptied element of the array's old block, kept
' until no call holds it, so what the procedure writes through it is dropped instead of
' landing in memory the heap has handed out since (another array's elements, a text).
Type Pair
    n As Long
    s As String
End Type
Dim nums() As Long
Dim other() As Long
Dim bag() As Pair
Dim names() As String

Sub Bump(x As Long)
    Erase nums
    ReDim other(0 To 300)
    x = 77
    Print x
End Sub

Sub Nested(x As Long)
    Bump x
    x = x + 1
    Print x
End Sub

Sub Grow(p As Pair, size As Integer)
    ReDim Preserve bag(0 To size)
    p.n = size
    p.s = p.s & "grown"
    Print p.n; p.s
End Sub

Sub Shrink(x As String)
    ReDim names(0 To 1)
    x = x & "shrunk"
    Print x
End Sub

Sub Main
    Dim i As Integer
    ReDim nums(0 To 300)
    Bump nums(200)
    Print other(200)
    ' expect:  77 
    ' expect:  0 
    ReDim nums(0 To 300)
    Nested nums(100)
    Print other(100)
    ' expect:  77 
    ' expect:  78 
    ' expect:  0 
    ReDim bag(0 To 2)
    bag(1).s = "x"
    bag(1).n = 5
    Grow bag(1), 500
    Print bag(1).s; bag(1).n; UBound(bag)
    ' expect:  500 grown
    ' expect: x 5  500 
    ReDim names(0 To 3)
    names(2) = "abc"
    Shrink names(2)
    Print "[" & names(1) & "]"; UBound(names)
    ' expect: shrunk
    ' expect: [] 1 
    For i = 1 To 3
        Grow bag(i), 10 + i
    Next i
    Print UBound(bag); bag(2).n
    ' expect:  11 grown
    ' expect:  12 grown
    ' expect:  13 grown
    ' expect:  13  0 
End Sub
