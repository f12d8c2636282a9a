' A typical use of a dictionary: counting the words of a text in a procedure that gets
' the dictionary as a parameter, then reading some counts back.
Sub CountWords(text As String, counts As Object)
    Dim i As Integer, w As String, c As String
    text = text & " "
    For i = 1 To Len(text)
        c = Mid(text, i, 1)
        If c = " " Then
            If w <> "" Then
                If counts.Exists(w) Then
                    counts(w) = counts(w) + 1
                Else
                    counts.Add w, 1
                End If
                w = ""
            End If
        Else
            w = w & c
        End If
    Next i
End Sub

Sub Main
    Dim counts As Object, t As String
    Set counts = CreateObject("Scripting.Dictionary")
    t = "the cat and the hat and the bat"
    CountWords t, counts
    Print counts.Count; counts("the"); counts("and"); counts("cat")
End Sub
' expect:  5  3  2  1 
