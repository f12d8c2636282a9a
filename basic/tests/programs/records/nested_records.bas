' Nested records: a record inside a record inside a record, fields written through the
' whole path and through With blocks, and a whole inner record copied out and in.
Type Point
    x As Integer
    y As Integer
End Type

Type Segment
    start As Point
    finish As Point
End Type

Type Drawing
    title As String
    line1 As Segment
    weight As Single
End Type

Sub Main
    Dim d As Drawing, p As Point
    d.title = "plan"
    d.line1.start.x = 1
    d.line1.start.y = 2
    With d.line1.finish
        .x = 10
        .y = .x * 2
    End With
    p = d.line1.finish
    p.x = 99
    d.weight = 0.5
    Print d.title; d.line1.start.x; d.line1.start.y; d.line1.finish.x; d.line1.finish.y; p.x; p.y
    With d
        .line1.start = .line1.finish
        Print .line1.start.x + .line1.start.y; .weight * 4
    End With
End Sub
' expect: plan 1  2  10  20  99  20 
' expect:  30  2 
