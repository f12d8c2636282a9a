' CVDate, DateValue and TimeValue read dates from texts and numbers; texts that are no
' date are errors, and so is Null.
Sub Main
    Print CVDate("Jan 5, 1995"); "|"; CVDate("5-Jan-95"); "|"; CVDate(36526); "|"; CVDate("10:30 PM"); "|"; CVDate(2.25)
    ' expect: 1/5/95|1/5/95|1/1/2000|10:30:00 PM|1/1/00 6:00:00 AM
    Print CVDate("1/2/95 10:30"); "|"; CVDate("95/1/2"); "|"; CVDate("12:30:15 am")
    ' expect: 1/2/95 10:30:00 AM|1/2/95|12:30:15 AM
    Print CLng(DateValue("3/5/2024 14:05")); Hour(TimeValue("3/5/2024 14:05")); Minute(TimeValue("3/5/2024 14:05")); Day(TimeValue("3/5/2024 14:05"))
    ' expect:  45356  14  5  30 
    Dim v As Variant, d As Variant
    v = Null
    On Error Resume Next
    d = CVDate(v)
    Print "cvdate of null"; Err
    ' expect: cvdate of null 94 
    Err = 0
    d = CVDate("13/2/95")
    Print "13/2/95"; Err
    ' expect: 13/2/95 13 
    Err = 0
    d = CVDate("hello")
    Print "cvdate hello"; Err
    ' expect: cvdate hello 13 
    Err = 0
    d = DateValue("hello")
    Print "datevalue hello"; Err
    ' expect: datevalue hello 5 
    Err = 0
    d = TimeValue("25:00")
    Print "timevalue 25:00"; Err
    ' expect: timevalue 25:00 5 
End Sub
