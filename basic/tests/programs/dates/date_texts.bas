' Dates typed the short way: without a year (this year), day and month names in either
' order, a year that only fits once day and year swap, times with dots or am/pm.
Sub Main
    Dim d As Variant
    d = DateValue("1/2")
    Print Year(d) = Year(Date); Month(d); Day(d)
    ' expect: -1  1  2 
    d = DateValue("25/12")
    Print Year(d); Month(d); Day(d)
    ' expect:  1925  12  1 
    Print Day(DateValue("Jan 5")); Month(DateValue("5 Jan")); Day(DateValue("5 Jan")); Format(DateValue("2024 Jan 5"), "yyyy-mm-dd")
    ' expect:  5  1  5 2024-01-05
    Print Format(TimeValue("10:30:15 pm"), "hh:nn:ss"); "|"; Format(TimeValue("10.30"), "hh:nn"); "|"; CVDate("12/31/99 11:59 PM")
    ' expect: 22:30:15|10:30|12/31/99 11:59:00 PM
    Print IsDate("1/2-95"); IsDate("Jan 32, 2000"); IsDate("12:60"); IsDate("Sept 3, 2001"); IsDate("Ma 3, 2001")
    ' expect:  0  0  0 -1  0 
End Sub
