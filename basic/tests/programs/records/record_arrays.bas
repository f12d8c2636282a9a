' Arrays of records: a module-level dynamic array grown with ReDim Preserve as entries
' arrive, the best entry found in a loop, and two elements swapped through a spare record.
Type Entry
    who As String * 6
    score As Integer
End Type

Dim entries() As Entry
Dim count As Integer

Sub AddEntry(who As String, score As Integer)
    count = count + 1
    ReDim Preserve entries(1 To count)
    entries(count).who = who
    entries(count).score = score
End Sub

Sub Main
    Dim i As Integer, best As Integer, spare As Entry, s As String
    AddEntry "ann", 70
    AddEntry "bob", 95
    AddEntry "cy", 82
    best = 1
    For i = 2 To count
        If entries(i).score > entries(best).score Then best = i
    Next i
    Print RTrim(entries(best).who); entries(best).score; UBound(entries)
    spare = entries(1)
    entries(1) = entries(3)
    entries(3) = spare
    For i = 1 To count
        s = s & "[" & entries(i).who & "]"
    Next i
    Print s
End Sub
' expect: bob 95  3 
' expect: [cy    ][bob   ][ann   ]
