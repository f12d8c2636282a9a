' A small invoice: names padded with Left and Space, counts right-aligned with a text
' format, amounts with a number format and Right, and a total.
Sub Main
    Dim names(1 To 3) As String, qty(1 To 3) As Integer, price(1 To 3) As Currency
    Dim i As Integer, total As Currency, amount As Currency
    names(1) = "Widget": qty(1) = 3: price(1) = 4.5
    names(2) = "Gadget, large": qty(2) = 12: price(2) = 19.99
    names(3) = "Nut": qty(3) = 250: price(3) = 0.05
    For i = 1 To 3
        amount = qty(i) * price(i)
        total = total + amount
        Print Left(names(i) & Space(10), 10) & Format(qty(i), "@@@@@") & Right(Space(10) & Format(amount, "#,##0.00"), 10)
    Next i
    Print Left("Total" & Space(15), 15) & Right(Space(10) & Format(total, "#,##0.00"), 10)
    ' expect: Widget        3     13.50
    ' expect: Gadget, la   12    239.88
    ' expect: Nut         250     12.50
    ' expect: Total              265.88
    Print Format(amount / total, "0.0%"); " of the total is nuts"
    ' expect: 4.7% of the total is nuts
End Sub
