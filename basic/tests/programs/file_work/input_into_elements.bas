' Input # reads straight into array elements and record fields, and Line Input # into a
' fixed-length String field, which pads or cuts the line.
Type Person
    who As String * 5
    age As Integer
End Type

Sub Main
    Dim p(1 To 2) As Person, scores(1 To 3) As Integer, i As Integer
    Open "people.txt" For Output As #1
    Print #1, "7, 8, 9"
    Print #1, "Alexander"
    Print #1, "33"
    Print #1, "Bo"
    Print #1, "4"
    Close #1
    Open "people.txt" For Input As #1
    Input #1, scores(1), scores(2), scores(3)
    For i = 1 To 2
        Line Input #1, p(i).who
        Input #1, p(i).age
    Next i
    Close #1
    Print scores(1) + scores(2) + scores(3); "[" & p(1).who & "]"; p(1).age; "[" & p(2).who & "]"; p(2).age
End Sub
' expect:  24 [Alexa] 33 [Bo   ] 4 
