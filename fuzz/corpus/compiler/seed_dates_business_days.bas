' Walking the days of a month: counting working days with Weekday, and stepping a week
' at a time from the first Friday.
Sub Main
    Dim d As Variant, last As Variant, work As Integer, s As String
    d = DateSerial(2024, 3, 1)
    last = DateSerial(2024, 3, 31)
    Do While d <= last
        If Weekday(d) <> 1 And Weekday(d) <> 7 Then work = work + 1
        d = d + 1
    Loop
    Print "working days:"; work
    ' expect: working days: 21 
    d = DateSerial(2024, 3, 1)
    Do While Weekday(d) <> 6
        d = d + 1
    Loop
    Do While Month(d) = 3
        s = s & Day(d) & " "
        d = d + 7
    Loop
    Print "fridays: " & s
    ' expect: fridays: 1 8 15 22 29 
    Print Format(d, "mmmm d"); " is a "; Format(d, "dddd")
    ' expect: April 5 is a Friday
End Sub
