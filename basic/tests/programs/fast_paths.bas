' What the machine's quick paths must keep: appending to a String variable (s = s & ...)
' grows its own text in place, yet other variables given its value keep theirs, a string
' joined to itself doubles, module and by-reference variables append too, and the append
' past 32,767 characters fails leaving the variable as it was; a For loop whose body
' changes its counter; an array redimensioned (to new memory each time) inside a loop;
' element addressing at and just past both bounds; built-ins that run without handing
' the thread's lock over.
Dim kept As String

Function Probe(k As Integer) As String
    Dim edge(-2 To 2) As Double
    On Error GoTo Refused
    edge(k) = k / 2
    Probe = Str(edge(k))
    Exit Function
Refused:
    Probe = " error" & Str(Err)
    Resume Done
Done:
End Function

Sub AddTo(target As String, piece As String)
    target = target & piece
End Sub

Function Failing(s As String) As String
    On Error GoTo Refused
    s = s & "x"
    Failing = "appended"
    Exit Function
Refused:
    Failing = "error" & Str(Err)
    Resume Done
Done:
End Function

Sub Main
    Dim a As String, b As String, i As Long, n As Integer
    b = "base"
    a = b
    a = a & "x"
    Print a & " " & b
    ' expect: basex base
    b = a
    a = a & "y"
    b = b & "z"
    Print a & " " & b
    ' expect: basexy basexz
    a = "ab"
    a = a & a
    a = a & a
    Print a
    ' expect: abababab
    a = ""
    For i = 1 To 2000
        a = a & Chr$(48 + i Mod 10)
    Next
    Print Str(Len(a)) & " " & Mid$(a, 1, 12) & " " & Mid$(a, 1991, 10)
    ' expect:  2000 123456789012 1234567890
    b = a
    a = a & ""
    If Len(a) = Len(b) And a = b Then Print "same" Else Print "changed"
    ' expect: same
    kept = "m"
    For i = 1 To 3
        kept = kept & "n"
    Next
    AddTo kept, "!"
    AddTo a, "?"
    Print kept & " " & Right$(a, 3) & Str(Len(a))
    ' expect: mnnn! 90? 2001
    a = String$(32767, "q")
    Print Failing(a) & Str(Len(a))
    ' expect: error 14 32767
    For n = 1 To 10
        n = n + 2
        b = b & Str(n)
    Next
    Print Mid$(b, 2001)
    ' expect:  3 6 9 12
    Dim grown() As Long, total As Long, size As Long
    For size = 1000 To 9000 Step 4000
        ReDim grown(1 To size)
        For i = 1 To size
            grown(i) = i
        Next
        ReDim Preserve grown(1 To size + 1)
        grown(size + 1) = -size
        For i = 1 To size + 1
            total = total + grown(i)
        Next
    Next
    Print Str(total) & Str(UBound(grown))
    ' expect:  53492500 9001
    b = ""
    For n = -3 To 3
        b = b & Probe(n)
    Next
    Print b
    ' expect:  error 9-1-.5 0 .5 1 error 9
    Print Str(Sqr(16)) & Chr$(65) & Mid$("abc", 2, 1) & Str(InStr(3, b, "error"))
    ' expect:  4Ab 22
End Sub
