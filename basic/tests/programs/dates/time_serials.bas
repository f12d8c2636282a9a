' Times of day: TimeSerial and TimeValue build them, Hour, Minute and Second read them,
' and differences between times give elapsed time.
Sub Main
    Dim t As Variant
    t = TimeSerial(14, 30, 15)
    Print Hour(t); Minute(t); Second(t); CLng(t * 86400)
    ' expect:  14  30  15  52215 
    t = TimeSerial(36, 0, 0)
    Print CDbl(t); Day(t); Hour(t)
    ' expect:  1.5  31  12 
    t = TimeValue("6:15 PM")
    Print Hour(t); Minute(t); Int(t) = 0
    ' expect:  18  15 -1 
    Dim start As Variant, finish As Variant
    start = TimeSerial(9, 45, 0)
    finish = TimeSerial(17, 20, 30)
    Print Format(finish - start, "hh:nn:ss"); CLng((finish - start) * 86400)
    ' expect: 07:35:30 27330 
    t = TimeSerial(23, 50, 0) + TimeSerial(0, 20, 0)
    Print Format(t, "hh:nn"); Day(t)
    ' expect: 00:10 31 
    Print Format(TimeSerial(12, 30, 15), "h:nn:ss AM/PM"); "|"; TimeSerial(0, 0, 0); "|"; TimeSerial(6, 5, 4)
    ' expect: 12:30:15 PM|12:00:00 AM|6:05:04 AM
End Sub
