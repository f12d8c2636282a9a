' The named formats a report uses for money, percentages and yes/no columns.
Sub Main
    Print Format(1234.5, "Currency"); "|"; Format(-1234.5, "Currency"); "|"; Format(0.5, "Currency")
    ' expect: $1,234.50|($1,234.50)|$.50
    Print Format(1234.5678, "Standard"); "|"; Format(2, "Fixed"); "|"; Format(0.0825, "Percent"); "|"; Format(1234.5, "Scientific")
    ' expect: 1,234.57|2.00|8.25%|1.23E+03
    Print Format(0, "Yes/No"); "|"; Format(5, "True/False"); "|"; Format(-1, "On/Off"); "|"; Format(2 > 1, "True/False"); "|"; Format("0", "yes/no")
    ' expect: No|True|On|True|No
    Print Format(1234.5, "General Number"); "|"; Format(0.1, "general number")
    ' expect: 1234.5|.1
    Dim amounts(1 To 3) As Currency, i As Integer, total As Currency
    amounts(1) = 19.99: amounts(2) = 5: amounts(3) = 1250.5
    For i = 1 To 3
        total = total + amounts(i)
        Print Right(Space(12) & Format(amounts(i), "Currency"), 12)
    Next i
    Print Right(Space(12) & Format(total, "Currency"), 12)
    ' expect:       $19.99
    ' expect:        $5.00
    ' expect:    $1,250.50
    ' expect:    $1,275.49
End Sub
