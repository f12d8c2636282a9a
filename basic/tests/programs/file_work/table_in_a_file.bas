' A small table kept in a file: rows written with Write # in a loop, read back with
' Input # until Eof, and a total computed while reading.
Sub Main
    Dim i As Integer, item As String, qty As Integer, price As Double, total As Double, rows As Integer
    Open "orders.csv" For Output As #1
    For i = 1 To 3
        Write #1, "item" & CStr(i), i * 2, i * 1.25
    Next i
    Close #1
    Open "orders.csv" For Input As #1
    Do Until Eof(1)
        Input #1, item, qty, price
        rows = rows + 1
        total = total + qty * price
        Print item; qty; price
    Loop
    Close #1
    Print rows; total
End Sub
' expect: item1 2  1.25 
' expect: item2 4  2.5 
' expect: item3 6  3.75 
' expect:  3  35 
