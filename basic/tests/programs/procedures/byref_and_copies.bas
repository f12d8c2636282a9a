' Arguments go by reference: the callee changes the caller's variable, an array element
' and a record field; a parenthesised argument or an expression passes a copy.
Type Box
    size As Integer
End Type

Sub AddOne(n As Integer)
    n = n + 1
End Sub

Sub Swap(a As String, b As String)
    Dim t As String
    t = a
    a = b
    b = t
End Sub

Sub Main
    Dim i As Integer, nums(1 To 3) As Integer, b As Box
    Dim x As String, y As String
    i = 5
    AddOne i
    Print i
    ' expect:  6 
    AddOne (i)
    Call AddOne((i))
    AddOne i + 0
    Print i
    ' expect:  6 
    Call AddOne(i)
    Print i
    ' expect:  7 
    nums(2) = 10
    AddOne nums(2)
    AddOne nums(2)
    b.size = 1
    AddOne b.size
    Print nums(1); nums(2); nums(3); b.size
    ' expect:  0  12  0  2 
    x = "left"
    y = "right"
    Swap x, y
    Print x & " " & y
    ' expect: right left
End Sub
