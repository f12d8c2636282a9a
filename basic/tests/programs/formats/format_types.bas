' Number formats applied to each numeric type: a Single shows its own digits, grouping
' works on Longs and Currency, and zero, percent and padding formats behave alike.
Sub Main
    Print Format(CSng(2.675), "0.00"); "|"; Format(2.675, "0.00"); "|"; Format(100000, "#,##0"); "|"; Format(-32768, "#,##0"); "|"; Format(CCur(-1234.5), "#,##0.00;(#,##0.00)")
    ' expect: 2.67|2.68|100,000|-32,768|(1,234.50)
    Print Format(0, "#,##0.00"); "|"; Format(0, "#.##"); "|"; Format(5, "0.00%"); "|"; Format(0.5, "0%"); "|"; Format(1234, "0000000"); "|"; Format(-3, "000")
    ' expect: 0.00|.|500.00%|50%|0001234|-003
    Dim i As Integer, s As String
    For i = 1 To 3
        s = s & Format(i / 8, "0.000") & " "
    Next i
    Print s
    ' expect: 0.125 0.250 0.375 
End Sub
