' Whole-record copies of records of numbers, fixed-length Strings and Strings, whose
' Strings are written into the target's own text: the copy holds the source's values
' whatever the target held (longer, shorter, empty texts), stays its own when either side
' changes afterwards, and records moved about in a sort keep their pairs together.
Type Entry
    Id As Long
    Label As String
    Code As String * 3
    Note As String
End Type

Function Show(e As Entry) As String
    Show = CStr(e.Id) & ":" & e.Label & ":" & e.Code & ":" & e.Note & "|"
End Function

Sub Main
    Dim a As Entry, b As Entry, held As Entry, table(1 To 12) As Entry, i As Long, j As Long
    a.Id = 7
    a.Label = "seven"
    a.Code = "sv"
    b = a
    Print Show(b)
    ' expect: 7:seven:sv :|
    b.Label = String$(40, "x")
    b.Note = "a note"
    b = a
    Print Show(b)
    ' expect: 7:seven:sv :|
    a.Label = "SEVEN!"
    a.Note = String$(30, "n")
    Print Show(b); Len(a.Note); "."
    ' expect: 7:seven:sv :| 30 .
    b = a
    a.Label = ""
    a.Note = "short"
    Print Show(b)
    ' expect: 7:SEVEN!:sv :nnnnnnnnnnnnnnnnnnnnnnnnnnnnnn|
    b = a
    b = b
    Print Show(b)
    ' expect: 7::sv :short|
    For i = 1 To 12
        table(i).Id = (i * 7) Mod 12
        table(i).Label = String$(table(i).Id + 1, Chr$(65 + table(i).Id))
    Next
    For i = 2 To 12
        held = table(i)
        j = i
        Do While j > 1
            If table(j - 1).Id <= held.Id Then Exit Do
            table(j) = table(j - 1)
            j = j - 1
        Loop
        table(j) = held
    Next
    For i = 1 To 12
        If Len(table(i).Label) <> table(i).Id + 1 Or Left$(table(i).Label, 1) <> Chr$(65 + table(i).Id) Then Print "broken at"; i
    Next
    Print table(1).Label; " "; table(4).Label; " "; table(12).Label
    ' expect: A DDDD LLLLLLLLLLLL
End Sub
