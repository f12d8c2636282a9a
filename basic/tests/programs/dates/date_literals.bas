' Date literals between # signs: month/day/year, month names, year first, times of day,
' and what they compare and subtract to.
Sub Main
    Dim d As Variant
    d = #3/5/2024#
    Print Year(d); Month(d); Day(d); VarType(d)
    ' expect:  2024  3  5  7 
    Print d = #March 5, 2024#; d = #2024-03-05#; Year(#5-Mar-24#); d > #1/1/2024#
    ' expect: -1 -1  1924 -1 
    Print CDbl(#12:00#); CDbl(#6:00 PM#); CLng(#1/1/1900#); CLng(#3/1/2024# - #2/1/2024#)
    ' expect:  .5  .75  2  29 
    Print #1/2/2000 10:30 PM#
    ' expect: 1/2/2000 10:30:00 PM
    Print #3/5/2024 6:00 PM# > d; Hour(#3/5/2024 6:00 PM#)
    ' expect: -1  18 
End Sub
