' Named arguments to the module's own procedures: in any order, after positional ones,
' and leaving an optional parameter out.
Function Box(w As Integer, h As Integer, Optional fill) As String
    If IsMissing(fill) Then fill = "."
    Box = CStr(w) & "x" & CStr(h) & fill
End Function

Sub Show(label As String, value As Integer)
    Print label & "=" & CStr(value)
End Sub

Sub Main
    Print Box(2, 3)
    Print Box(h:=4, w:=5)
    Print Box(6, fill:="#", h:=7)
    Print Box(1, 2, fill:="*")
    Show value:=9, label:="n"
    Call Show(label:="m", value:=8)
End Sub
' expect: 2x3.
' expect: 5x4.
' expect: 6x7#
' expect: 1x2*
' expect: n=9
' expect: m=8
