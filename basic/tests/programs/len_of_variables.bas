' Len of a variable that holds no text is the size of its storage, known while
' compiling; of a text its length; of a Variant the length of its text form.
Type Pair
    a As Integer
    b As Long
End Type

Type Note
    text As String
End Type

Const Four = Len("four")

Sub Main
    Dim i%, l&, d#, c@, fixed As String * 5, p As Pair, v, t As String, n(3) As Double
    v = 12345: t = "abc"
    Print Len(i%); Len(l&); Len(d#); Len(c@); Len(fixed); Len(p); Len(p.b); Len(n(1))
    ' expect:  2  4  8  8  5  6  4  8 
    Print Len(v); Len(t); Len(t & "de"); Four
    ' expect:  5  3  5  4 
    Dim note As Note
    note.text = "seven"
    Print Len(note.text); Len(note)
    ' expect:  5  8 
    v = Null
    Print IsNull(Len(v))
    ' expect: -1 
End Sub
