' An array of records given to procedures: one grows it with ReDim Preserve and fills the
' new element, another totals over its bounds.
Type Row
    qty As Integer
    price As Currency
End Type

Sub AddRow(rows() As Row, qty As Integer, price As Currency)
    Dim n As Integer
    n = UBound(rows) + 1
    ReDim Preserve rows(1 To n)
    rows(n).qty = qty
    rows(n).price = price
End Sub

Function Total(rows() As Row) As Currency
    Dim i As Integer, t As Currency
    For i = LBound(rows) To UBound(rows)
        t = t + rows(i).qty * rows(i).price
    Next i
    Total = t
End Function

Sub Main
    Dim rows() As Row
    ReDim rows(1 To 1)
    rows(1).qty = 2: rows(1).price = 1.25
    AddRow rows, 3, 0.5
    AddRow rows, 1, 10
    Print UBound(rows); Total(rows); rows(2).price
End Sub
' expect:  3  14  .5 
