' Records: Type ... End Type with String, fixed-length String and nested record members,
' records as module data, locals, array elements and parameters, and whole-record copies
' that give the copy its own strings.
Type Point
    x As Integer
    y As Integer
End Type

Type Person
    title As String
    code As String * 4
    home As Point
    score As Double
End Type

Dim people(1 To 3) As Person
Dim origin As Point

Sub Move(p As Point, dx As Integer)
    p.x = p.x + dx
End Sub

Function Describe(who As Person) As String
    Describe = who.title & "/" & who.code & "/" & Str(who.home.x) & Str(who.home.y) & Str(who.score)
End Function

Sub Main
    Dim a As Person, b As Person, i As Integer
    a.title = "Ada"
    a.code = "AB"
    a.home.x = 3
    a.home.y = 4
    a.score = 2.5
    Print Describe(a)
    ' expect: Ada/AB  / 3 4 2.5
    b = a
    b.title = "Bob"
    Move b.home, 10
    Print Describe(a) & " " & Describe(b)
    ' expect: Ada/AB  / 3 4 2.5 Bob/AB  / 13 4 2.5
    people(2) = b
    people(2).score = people(2).score * 2
    For i = 1 To 3
        Print "[" & people(i).title & "]" & Str(people(i).score)
    Next
    ' expect: [] 0
    ' expect: [Bob] 5
    ' expect: [] 0
    With people(3)
        .title = "Eve"
        With .home
            .x = 7
            .y = .x * 2
        End With
        Print .title & Str(.home.x) & Str(.home.y)
    End With
    ' expect: Eve 7 14
    origin.x = -1
    Move origin, 1
    Print Str(origin.x) & Str(origin.y)
    ' expect:  0 0
    Dim list() As Person
    ReDim list(2)
    list(1).title = "Cy"
    ReDim Preserve list(4)
    list(4).title = "Di"
    Print list(1).title & list(4).title & Str(UBound(list))
    ' expect: CyDi 4
    Erase list
    Print Str(UBound(list))
End Sub
' error: 9 line 70
