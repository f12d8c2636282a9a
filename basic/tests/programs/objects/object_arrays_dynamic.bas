' A dynamic array of objects: ReDim makes slots that hold Nothing, Set fills them, an
' element goes to an As Object parameter, ReDim Preserve keeps the objects and Erase
' lets them all go.
Sub AddTo(o As Object, k As String)
    o.Add k, 1
End Sub

Sub Main
    Dim objs() As Object, i As Integer
    ReDim objs(1 To 2)
    Print objs(1) Is Nothing
    For i = 1 To 2
        Set objs(i) = CreateObject("Scripting.Dictionary")
    Next i
    AddTo objs(2), "a"
    AddTo objs(2), "b"
    ReDim Preserve objs(1 To 3)
    Print objs(1).Count; objs(2).Count; objs(3) Is Nothing
    Erase objs
    ReDim objs(0)
    Print objs(0) Is Nothing
End Sub
' expect: -1 
' expect:  0  2 -1 
' expect: -1 
