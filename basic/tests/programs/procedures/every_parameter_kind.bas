' A procedure with parameters of every kind: numbers of each type, a String, a Variant, a
' record, an array and an object, all changed by the callee and seen so by the caller.
Type Tag
    id As Integer
End Type

Sub ChangeAll(i As Integer, l As Long, s1 As Single, d As Double, c As Currency, t As String, v As Variant, r As Tag, a() As Integer, o As Object)
    i = i + 1
    l = l * 2
    s1 = s1 / 2
    d = d - 0.5
    c = c + 0.01
    t = t & "!"
    v = v & "?"
    r.id = r.id + 10
    a(1) = a(1) + 100
    o.Add "from callee", 1
End Sub

Sub Main
    Dim i As Integer, l As Long, s1 As Single, d As Double, c As Currency, t As String
    Dim v As Variant, r As Tag, a(1 To 2) As Integer, o As Object
    i = 1: l = 2: s1 = 3: d = 4: c = 5: t = "t": v = "v": r.id = 6: a(1) = 7
    Set o = CreateObject("Scripting.Dictionary")
    ChangeAll i, l, s1, d, c, t, v, r, a, o
    Print i; l; s1; d; c; t; v; r.id; a(1); o.Count
End Sub
' expect:  2  4  1.5  3.5  5.01 t!v? 16  107  1 
