' Names: "!" separates the fields of a record as the dot does, a name in the first column
' followed by a colon is a label while the same text indented calls the Sub of that name,
' and a date literal is read month, day, year whatever the machine's settings say.
'$option: dy
Type Inner
    n As Integer
End Type

Type Outer
    i As Inner
    s As String
End Type

Sub Greet
    Print "greeted"
End Sub

Sub Main
    Dim o As Outer
    o!i!n = 4
    o!s = "text"
    Print o.i.n; o!i.n + 1; " "; o.s
    ' expect:  4  5  text
    GoTo done
    Print "skipped"
done:
    Greet: Print "after"
    ' expect: greeted
    ' expect: after
    Print Month(#2/3/2001#); Day(#2/3/2001#); Year(#12/25/99#)
    ' expect:  2  3  1999 
End Sub
