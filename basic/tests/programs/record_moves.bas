' Elements by the difference of two Long locals and whole records moved between them, as
' a sort writes them, behave as the plain instructions do: the difference stored, one that
' overflows (error 6), one past the bounds (error 9) or too large for a subscript (error
' 6), a record's first Long member read and written by such an element, compare-and-branch
' of two Long locals on each relation and at the ends of the Long range, records moved in
' a fixed-size, a ReDim'med and a module-level array while Strings are made and freed
' between the moves, a record copied onto itself, and a two-dimensional array; a record
' moved by `a(j) = a(j - k)` whether it holds only numbers and Strings or a Variant and a
' nested record too, onto itself, or onto an element past the bounds or past a subscript.
Type Entry
    Id As Long
    Label As String
End Type

Type Mixed
    Id As Long
    Tag As Variant
    Inner As Entry
End Type

Dim pool(1 To 6) As Entry

Function Difference(a As Long, b As Long) As String
    Dim x As Long, y As Long, d As Long
    On Error GoTo Refused
    x = a
    y = b
    d = x - y
    Difference = Str(d)
    Exit Function
Refused:
    Difference = " error" & Str(Err)
    Resume Done
Done:
End Function

Function Element(a As Long, b As Long) As String
    Dim t(1 To 4) As Entry, x As Long, y As Long, i As Long
    On Error GoTo Refused
    For i = 1 To 4
        t(i).Id = i * 10
        t(i).Label = "e" & CStr(i)
    Next
    x = a
    y = b
    t(x - y).Id = t(x - y).Id + 1
    Element = Str(t(x - y).Id) & " " & t(x - y).Label
    Exit Function
Refused:
    Element = " error" & Str(Err)
    Resume Done
Done:
End Function

Function Shifted(a As Long, b As Long) As String
    Dim t(1 To 4) As Entry, m(1 To 4) As Mixed, x As Long, y As Long, i As Long
    On Error GoTo Refused
    For i = 1 To 4
        t(i).Id = i
        t(i).Label = String$(i, "t")
        m(i).Id = i
        m(i).Tag = "v" & CStr(i)
        m(i).Inner = t(i)
    Next
    x = a
    y = b
    t(x) = t(x - y)
    m(x) = m(x - y)
    ' The copies are their own: changing the source shows only where both are one element.
    t(x - y).Label = "new"
    m(x - y).Tag = "new"
    m(x - y).Inner.Label = "new"
    Shifted = CStr(t(x).Id) & t(x).Label & " " & CStr(m(x).Id) & m(x).Tag & m(x).Inner.Label & "."
    Exit Function
Refused:
    Shifted = " error" & Str(Err) & "."
    Resume Done
Done:
End Function

Function Relations(a As Long, b As Long) As String
    Dim x As Long, y As Long, s As String
    x = a
    y = b
    If x < y Then s = s & "<"
    If x > y Then s = s & ">"
    If x <= y Then s = s & "l"
    If x >= y Then s = s & "g"
    If x = y Then s = s & "="
    If x <> y Then s = s & "#"
    Relations = s
End Function

Function Sorted(t() As Entry) As String
    Dim i As Long, s As String
    For i = LBound(t) To UBound(t)
        s = s & " " & CStr(t(i).Id) & t(i).Label
    Next
    Sorted = Mid$(s, 2)
End Function

Sub Main
    Dim table(1 To 9) As Entry, grown() As Entry, held As Entry, grid(1 To 2, 1 To 2) As Entry
    Dim i As Long, j As Long, gap As Long, junk As String
    Print Difference(7, 3); Difference(-2147483647, 1); Difference(-2147483647, 2); Difference(2147483647, -1)
    ' expect:  4-2147483648 error 6 error 6
    Print Element(3, 1); Element(5, 1); Element(5, 0); Element(40003, 40000); Element(40000, 1)
    ' expect:  21 e2 41 e4 error 9 31 e3 error 6
    Print Shifted(3, 2); Shifted(4, 3); Shifted(2, 0); Shifted(5, 1); Shifted(40000, 39999)
    ' expect: 1t 1v1t.1t 1v1t.2new 2newnew. error 9. error 6.
    Print Relations(1, 2); " "; Relations(2, 1); " "; Relations(5, 5); " "; Relations(-2147483647 - 1, 2147483647)
    ' expect: <l# >g# lg= <l#
    For i = 1 To 9
        table(i).Id = (i * 5) Mod 9
        table(i).Label = String$(table(i).Id, "x")
    Next
    gap = 4
    Do While gap > 0
        For i = gap + 1 To 9
            held = table(i)
            j = i
            Do While j > gap
                If table(j - gap).Id <= held.Id Then Exit Do
                junk = junk & CStr(j)
                table(j) = table(j - gap)
                j = j - gap
            Loop
            table(j) = held
        Next
        gap = gap \ 2
    Loop
    Print Sorted(table)
    ' expect: 0 1x 2xx 3xxx 4xxxx 5xxxxx 6xxxxxx 7xxxxxxx 8xxxxxxxx
    ReDim grown(0 To 4)
    For i = 0 To 4
        grown(i).Id = 4 - i
        grown(i).Label = Chr$(97 + i)
    Next
    gap = 1
    For i = 1 To 4
        held = grown(i)
        j = i
        Do While j >= gap
            If grown(j - gap).Id <= held.Id Then Exit Do
            grown(j) = grown(j - gap)
            j = j - gap
        Loop
        grown(j) = held
    Next
    Print Sorted(grown)
    ' expect: 0e 1d 2c 3b 4a
    For i = 1 To 6
        pool(i).Id = 7 - i
        pool(i).Label = "s" & CStr(i)
    Next
    j = 6
    gap = 5
    held = pool(j - gap)
    pool(j - gap) = pool(j)
    pool(j) = held
    gap = 0
    table(j - gap) = table(j)
    Print pool(1).Id; pool(1).Label; pool(6).Id; pool(6).Label; table(6).Id; table(6).Label
    ' expect:  1 s6 6 s1 5 xxxxx
    grid(2, 1).Id = 21
    grid(2, 1).Label = "two one"
    j = 3
    gap = 1
    grid(j - gap, 2) = grid(j - gap, 1)
    Print CStr(grid(2, 2).Id) & " " & grid(2, 2).Label & " after" & Str(Len(junk)) & " moves"
    ' expect: 21 two one after 10 moves
End Sub
