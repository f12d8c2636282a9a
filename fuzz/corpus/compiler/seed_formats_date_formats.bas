' Format with date patterns and the named date and time formats on one moment, and the
' general form a date takes when printed or joined to a text.
Sub Main
    Dim d As Variant
    d = DateSerial(2024, 3, 5) + TimeSerial(14, 5, 9)
    Print Format(d, "yyyy-mm-dd hh:nn:ss"); "|"; Format(d, "m/d/yy"); "|"; Format(d, "dddd, mmmm d, yyyy")
    ' expect: 2024-03-05 14:05:09|3/5/24|Tuesday, March 5, 2024
    Print Format(d, "ddd mmm dd"); "|"; Format(d, "hh:nn AM/PM"); "|"; Format(d, "h:mm:s"); "|"; Format(d, "h:m"); "|"; Format(d, "hh:nn a/p")
    ' expect: Tue Mar 05|02:05 PM|14:05:9|14:3|02:05 p
    Print Format(d, "q"); "|"; Format(d, "y"); "|"; Format(d, "ww"); "|"; Format(d, "w"); "|"; Format(d, "\Qq yyyy")
    ' expect: 1|65|10|3|Q1 2024
    Print Format(d, "c"); "|"; Format(d, "ddddd"); "|"; Format(d, "Short Date"); "|"; Format(d, "Medium Date")
    ' expect: 3/5/2024 2:05:09 PM|3/5/2024|3/5/24|05-Mar-24
    Print Format(d, "Long Date"); "|"; Format(d, "Long Time"); "|"; Format(d, "Medium Time"); "|"; Format(d, "Short Time")
    ' expect: Tuesday, March 05, 2024|2:05:09 PM|02:05 PM|14:05
    Print Format(d, "General Date"); "|"; Format(DateSerial(1995, 1, 2)); "|"; Format(CVDate(0.5)); "|"; Format(TimeSerial(0, 30, 0), "h:nn am/pm")
    ' expect: 3/5/24 2:05:09 PM|1/2/95|12:00:00 PM|12:30 am
    Print d; "|"; "due " & DateSerial(2024, 12, 25); "|"; CStr(DateSerial(1999, 12, 31) + TimeSerial(23, 59, 59))
    ' expect: 3/5/2024 2:05:09 PM|due 12/25/2024|12/31/99 11:59:59 PM
    Print Format("3/5/2024", "mmmm yyyy"); "|"; Format(45356, "yyyy-mm-dd"); "|"; Format("not a date", "yyyy")
    ' expect: March 2024|2024-03-05|not a date
End Sub
