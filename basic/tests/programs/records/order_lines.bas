' An order held as an array of records with a nested record, a Currency price and
' fixed-length codes: records are copied whole, passed to procedures and sorted by swapping.
Type Money
    amount As Currency
    currencyCode As String * 3
End Type

Type OrderLine
    code As String * 4
    qty As Integer
    price As Money
    note As String
End Type

Function LineTotal(l As OrderLine) As Currency
    LineTotal = l.qty * l.price.amount
End Function

Sub SortByTotal(lines() As OrderLine)
    Dim i As Integer, j As Integer, t As OrderLine
    For i = LBound(lines) To UBound(lines) - 1
        For j = i + 1 To UBound(lines)
            If LineTotal(lines(j)) > LineTotal(lines(i)) Then
                t = lines(i)
                lines(i) = lines(j)
                lines(j) = t
            End If
        Next j
    Next i
End Sub

Sub Main
    Dim order(1 To 3) As OrderLine, copy As OrderLine, i As Integer, sum As Currency
    order(1).code = "AB"
    order(1).qty = 3
    order(1).price.amount = 2.5
    order(1).price.currencyCode = "EURO"
    order(2).code = "LONGER"
    order(2).qty = 1
    order(2).price.amount = 19.99
    order(3).code = "C"
    order(3).qty = 10
    order(3).price.amount = 0.333
    order(3).note = "bulk"
    copy = order(2)
    copy.qty = 5
    copy.note = "changed"
    Print "[" & order(1).code & "]"; order(2).code; order(2).qty; copy.qty; order(1).price.currencyCode; order(2).note
    ' expect: [AB  ]LONG 1  5 EUR
    SortByTotal order()
    For i = 1 To 3
        sum = sum + LineTotal(order(i))
        Print Trim(order(i).code); LineTotal(order(i)); order(i).note
    Next i
    ' expect: LONG 19.99 
    ' expect: AB 7.5 
    ' expect: C 3.33 bulk
    Print sum; UBound(order) - LBound(order) + 1; copy.note
    ' expect:  30.82  3 changed
End Sub
