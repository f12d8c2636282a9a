' Variant fields of records hold a value of any type; a copy of such a record keeps its
' own values when the original changes.
Type Setting
    key As String
    value As Variant
End Type

Sub Main
    Dim s(1 To 3) As Setting, copy As Setting, i As Integer
    s(1).key = "size": s(1).value = 12
    s(2).key = "shape": s(2).value = "box"
    s(3).key = "ratio": s(3).value = 2.5
    For i = 1 To 3
        Print s(i).key & "=" & s(i).value & " type" & Str(VarType(s(i).value))
    Next i
    copy = s(2)
    copy.value = copy.value & "es"
    s(2).key = "gone"
    Print copy.key & "=" & copy.value & " " & s(2).key & "=" & s(2).value
End Sub
' expect: size=12 type 2
' expect: shape=box type 8
' expect: ratio=2.5 type 5
' expect: shape=boxes gone=box
