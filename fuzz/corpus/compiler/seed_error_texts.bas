' An error raised by its number has the engine's text with its placeholders (and the
' quotes around them) left out; the host reads that text once the thread stops.
Sub Main
    Print Error$(53)
    Print Error$(48)
    Print Error$(6)
    Error 53
End Sub
' expect: File not found
' expect: Error in loading DLL
' expect: Overflow
' error: 53 line 7
