' Format at its edges: halves rounded up away from zero, values that round to nothing,
' an empty negative section, escaped percent signs, quoted words, and date literals.
Sub Main
    Print Format(-0.5, "0"); "|"; Format(1.5, "#"); "|"; Format(0.4, "#"); "|"; Format(0.4, "0"); "|"; Format(123.456, "000.0"); "|"; Format(0, "0.00E+00")
    ' expect: -1|2||0|123.5|0.00E+00
    Print Format(-1, "#,##0;;""zero"""); "|"; Format(0, "#,##0;;""zero"""); "|"; Format(5, "0 \%"); "|"; Format(0.5, "0.0%;-0.0%"); "|"; Format(1234.5, "#,##0.00 ""EUR""")
    ' expect: -1|zero|5 %|50.0%|1,234.50 EUR
    Dim d As Variant
    d = #1/2/2003 4:05:06 AM#
    Print Format(d, "ttttt"); "|"; Format(d, "dd/mm/yyyy"); "|"; Format(d, """Day"" d"); "|"; Format(d, "h AM/PM"); "|"; Format(d, "mmmm dd, yyyy")
    ' expect: 4:05:06 AM|02/01/2003|Day 2|4 AM|January 02, 2003
End Sub
